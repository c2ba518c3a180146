#pragma once
#include <cstdint>

#include "vm/machine.h"

// Group 9: registry values, the full-screen switch, date, time and the
// per-task stopwatch. One handler per row of vm/commands/group9.def.
CommandResult DispatchRegistry(Machine& m, uint8_t low);
// Sets m.groups[9] (and creates the machine's SysState).
void InstallRegistry(Machine& m);

#define COMMAND(op, name, ...) CommandResult name(Machine& m);
#include "vm/commands/group9.def"
#undef COMMAND
