#include "app/engine_setup.h"

#include "app/app_state.h"
#include "app/commands_system.h"
#include "audio/audio.h"
#include "gfx/display.h"
#include "gfx/commands_graphics.h"
#include "sys/commands_files.h"
#include "sys/commands_input.h"
#include "sys/commands_registry.h"
#include "text/input_box.h"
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

    AppState& app = App(m);
    m.hooks.hasMainWindow = [](Machine& mm) { return mm.app && mm.app->mainWindow != nullptr; };
    m.hooks.takeInputEvents = [](Machine& mm) { return mm.app->mainWindow->TakeInputEvents(); };
    m.hooks.mousePosition = [](Machine& mm, int16_t& x, int16_t& y) {
        if (!mm.app->mainWindow) return false;
        x = mm.app->mouseX;
        y = mm.app->mouseY;
        return true;
    };
    m.hooks.setMouse = [](Machine& mm, int x, int y) {
        if (mm.app->mainWindow) mm.app->mainWindow->SetMousePosition(x, y);
    };
    app.inputBoxHook = [](Machine& mm, const WindowMessage& msg, int32_t& result) {
        return InputBoxHandleMessage(mm, msg, result);
    };
    app.cdNotify = [](Machine& mm, uint32_t id) { OnPlayFinished(mm, id); };
    app.repaint = [](Machine& mm) { RepaintSlot(mm, 0); };
    app.displayIsFullScreen = [](Machine& mm) { return IsFullScreen(mm); };
}
