#pragma once
// The command handlers of groups 6 (input), 7 (blocks and files) and 9
// (registry, full screen, date, time and the stopwatch).
// Declared from the rows of vm/commands/*.def whose home is sys; the
// dispatchers are built from the same rows in engine/command_dispatch.cpp.
#include "vm/machine.h"

#define HOME_sys(name) CommandResult name(Machine& m);
#include "vm/commands/declare_handlers.inc"
#undef HOME_sys
