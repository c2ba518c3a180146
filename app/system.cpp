/*
 * Opens and closes the window, graphics, text and sound as one unit, with the display pointer in
 * the graphics state as the mark of being open. SystemOpen stops at a failed window or display and
 * leaves what exists in place, so SystemClose has to release it.
 */
#include "app/system.h"

#include "app/app_state.h"
#include "audio/audio.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "text/font_slots.h"
#include "text/input_box.h"
#include "text/text_system.h"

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
    // OpenGraphics stands left of the ||, so it runs even when the window was not made; text and
    // sound wait until both have succeeded.
    if (!OpenGraphics(m, fullScreen, width, height, imageArchiveCount, bitmapSlotCount) ||
        !windowMade)
        return false;
    OpenText(m);
    OpenSoundDevice(m);
    CreateSoundChannels(m, 4, 4);
    SetupMixer(m, 0);
    return true;
}

void SystemClose(Machine& m) {
    ReleaseSoundChannels(m);
    CloseSoundDevice(m);
    DestroyInputBox(m);
    RestoreMixer(m);
    CloseGraphics(m);
    DestroyCdAudio(m);
    FreeFaceList(m);
    DestroyFontSlots(m);
    App(m).mainWindow.reset();
    m.window.exists = false;
}
