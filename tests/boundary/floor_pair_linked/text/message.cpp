// The control: text links gfx and vm, so it may include both.
#include "gfx/gfx_state.h"
#include "vm/machine.h"
