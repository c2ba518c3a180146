// The script machine reaching up into the pictures: vm links no floor above it.
#include "gfx/gfx_state.h"
#include "vm/machine.h"
