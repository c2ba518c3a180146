#include "app/engine_setup.h"

#include "app/app_state.h"
#include "app/commands_system.h"
#include "audio/audio.h"
#include "gfx/commands_graphics.h"
#include "gfx/display.h"
#include "sys/commands_files.h"
#include "sys/commands_input.h"
#include "sys/commands_registry.h"
#include "text/text_system.h"
#include "vm/machine.h"

void SetUpEngine(Machine& m) {
    m.app = std::make_shared<AppState>();
    InstallMachineCommands(m);
    m.groups[5] = DispatchSystem;
    m.groups[6] = DispatchInput;
    m.groups[7] = DispatchFiles;
    InstallGraphics(m);
    InstallText(m);
    InstallAudio(m);
    InstallRegistry(m);
}
