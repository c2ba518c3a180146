#pragma once
// The command handlers of groups 0 and 1: control flow and variables.
// Declared from the rows of vm/commands/*.def whose home is vm; the
// dispatchers are built from the same rows in engine/command_dispatch.cpp.
#include "vm/machine.h"

#define HOME_vm(name) CommandResult name(Machine& m);
#include "vm/commands/declare_handlers.inc"
#undef HOME_vm
