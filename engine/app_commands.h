#pragma once
// The command handlers of group 5: system and window.
// Declared from the rows of vm/commands/*.def whose home is app; the
// dispatchers are built from the same rows in engine/command_dispatch.cpp.
#include "vm/machine.h"

#define HOME_app(name) CommandResult name(Machine& m);
#include "vm/commands/declare_handlers.inc"
#undef HOME_app
