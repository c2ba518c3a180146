#pragma once
// The ten group dispatchers, built from vm/commands/*.def, and the one call
// that installs them with the wait states.
#include <cstdint>

#include "vm/machine.h"

CommandResult DispatchControl(Machine& m, uint8_t low);    // group 0
CommandResult DispatchVariables(Machine& m, uint8_t low);  // group 1
CommandResult DispatchText(Machine& m, uint8_t low);       // group 2
CommandResult DispatchGraphics(Machine& m, uint8_t low);   // group 3
CommandResult DispatchMenus(Machine& m, uint8_t low);      // group 4
CommandResult DispatchSystem(Machine& m, uint8_t low);     // group 5
CommandResult DispatchInput(Machine& m, uint8_t low);      // group 6
CommandResult DispatchFiles(Machine& m, uint8_t low);      // group 7
CommandResult DispatchAudio(Machine& m, uint8_t low);      // group 8
CommandResult DispatchRegistry(Machine& m, uint8_t low);   // group 9

// Sets m.groups[0..9] and every wait state's handler; the engine does it when
// it is made (engine/engine.h), after it pointed the machine at its states.
void InstallCommands(Machine& m);
