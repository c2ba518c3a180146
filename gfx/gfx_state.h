#pragma once
#include "vm/machine.h"

// The process-wide tables of this subsystem, held by Machine::gfx.
struct GfxState {
};
