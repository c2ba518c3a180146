/*
 * Hooks up two command groups and the timed wait's handler.
 */
#include "vm/machine.h"

void InstallMachineCommands(Machine& m) {
    m.groups[0] = DispatchControl;
    m.groups[1] = DispatchVariables;
    m.waitHandlers[kTimedWait] = TimedWait;
}
