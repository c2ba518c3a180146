/*
 * Touches the machine's App state first, then installs the commands into that machine.
 */
#include "app/engine_setup.h"

#include "app/app_state.h"
#include "app/command_dispatch.h"
#include "audio/audio.h"
#include "vm/machine.h"

void SetUpEngine(Machine& m) {
    App(m);
    InstallCommands(m);
}
