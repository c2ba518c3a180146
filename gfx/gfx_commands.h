#pragma once
// The graphics command handlers: group 3 and the image rows of group 7.
// Declared from the rows of vm/commands/*.def whose home is gfx; the
// dispatchers are built from the same rows in engine/command_dispatch.cpp.
#include "vm/machine.h"

#define HOME_gfx(name) CommandResult name(Machine& m);
#include "vm/commands/declare_handlers.inc"
#undef HOME_gfx
