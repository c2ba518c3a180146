#include "engine/system.h"

#include "audio/audio.h"
#include "engine/engine.h"
#include "gfx/bitmap_slots.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "text/font_slots.h"
#include "text/input_box.h"
#include "text/text_system.h"

namespace {

// SystemOpen after the window and the display: what every open makes again.
void OpenDevices(Machine& m) {
    OpenText(m);
    OpenSoundDevice(m);
    CreateSoundChannels(m, 4, 4);
    SetupMixer(m, 0);
}

// SystemClose before the display and the window, in the engine's order;
// `closeGraphics` releases the display as well, else only the slot tables go.
void CloseDevices(Machine& m, bool closeGraphics) {
    ReleaseSoundChannels(m);
    CloseSoundDevice(m);
    DestroyInputBox(m);
    RestoreMixer(m);
    if (closeGraphics)
        CloseGraphics(m);
    else
        DestroySlotTables(Gfx(m));
    DestroyCdAudio(m);
    FreeFaceList(m);
    DestroyFontSlots(m);
}

}  // namespace

bool SystemIsOpen(Machine& m) {
    return Gfx(m).display != nullptr;
}

bool SystemOpen(Machine& m, bool fullScreen, uint16_t width, uint16_t height,
                uint8_t imageArchiveCount, uint8_t bitmapSlotCount, std::string_view discLabel) {
    if (SystemIsOpen(m)) return false;
    AppState& app = App(m);
    app.mainWindow = std::make_unique<MainWindow>(m);
    m.window.exists = true;
    // Without a window nothing can be shown or clicked: the open fails instead
    // of running a game no player can see.
    bool windowMade = app.mainWindow->Create(width, height);
    CreateCdAudio(m, discLabel);
    if (!OpenGraphics(m, fullScreen, width, height, imageArchiveCount, bitmapSlotCount) ||
        !windowMade)
        return false;
    OpenDevices(m);
    return true;
}

void SystemClose(Machine& m) {
    CloseDevices(m, true);
    App(m).mainWindow.reset();
    m.window.exists = false;
}

bool SystemKeepsWindowFor(Machine& m, uint16_t width, uint16_t height) {
    AppState& app = App(m);
    return app.restoreKeepsWindow && app.mainWindow && app.mainWindow->Exists() &&
           app.mainWindow->ClientWidth() == width && app.mainWindow->ClientHeight() == height &&
           DisplayShows(m, width, height);
}

void SystemCloseBehindWindow(Machine& m) {
    CloseDevices(m, false);
}

void SystemReopenBehindWindow(Machine& m, uint8_t imageArchiveCount, uint8_t bitmapSlotCount,
                              std::string_view discLabel) {
    CreateCdAudio(m, discLabel);
    ReopenGraphicsOnDisplay(m, imageArchiveCount, bitmapSlotCount);
    OpenDevices(m);
}
