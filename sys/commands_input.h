#pragma once
#include "vm/machine.h"

// Group 6: the frame's input, the pointer and the per-task event trap.
CommandResult DispatchInput(Machine& m, uint8_t low);

#define COMMAND(op, name, ...) CommandResult name(Machine& m);
#include "vm/commands/group6.def"
#undef COMMAND
