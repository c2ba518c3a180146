#pragma once
#include "vm/machine.h"

// Group 5: system and window. One handler per row of vm/commands/group5.def.
CommandResult DispatchSystem(Machine& m, uint8_t low);

#define COMMAND(op, name, ...) CommandResult name(Machine& m);
#include "vm/commands/group5.def"
#undef COMMAND

// AskMessageBox's tables: the flags for the script's small numbers, and the
// result index of a pressed button. Indexes outside a table use its entry 0.
uint32_t AskBoxFlags(int32_t icon, int32_t buttons, int32_t defaultButton);
int32_t AskBoxResult(int id);
