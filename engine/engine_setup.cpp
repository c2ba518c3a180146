/*
 * Brings up the machine's app state, then installs its commands.
 */
#include "engine/engine_setup.h"

#include "audio/audio.h"
#include "engine/app_state.h"
#include "engine/command_dispatch.h"
#include "vm/machine.h"

void SetUpEngine(Machine& m) {
    App(m);
    InstallCommands(m);
}
