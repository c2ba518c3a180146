#pragma once
#include <cstdint>

#include "vm/machine.h"

// The group-3 dispatcher: switches on the low byte of the opcode.
CommandResult DispatchGraphics(Machine& m, uint8_t low);
// Sets m.groups[3] and the transition wait (state 7).
void InstallGraphics(Machine& m);

// The group-7 image commands (the group-7 dispatcher calls them).
CommandResult OpenImageArchive(Machine& m);
CommandResult LoadImage(Machine& m);
CommandResult CreateImage(Machine& m);
