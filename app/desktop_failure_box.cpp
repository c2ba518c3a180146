// The desktop's box for a start-up that failed before any game could run (a
// GAME folder without its one .ini): started from a file manager, a terminal
// line alone would leave the player with nothing on the screen.
#include <cstdlib>

#include "app/backend.h"
#include "app/player/box_text_wrap.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_boxes.h"
#include "platform/sdl/sdl_event_loop.h"
#include "platform/shared/codepage.h"
#include "platform/shared/fonts_freetype.h"
#include "platform/shared/posix_host.h"
#include "platform/win32_ids.h"

void ShowStartupFailureBox(const Options& o, const StartupFailure& failure, UiLanguage language) {
    // Without a display the terminal line is all there is (as for the game's boxes).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER"))
        return;
    SdlEventLoop loop;
    if (!loop.VideoReady()) return;
    PosixHost host;
    FreeTypeFonts fonts({o.fontDir, FreeTypeFonts::DefaultSubstituteFiles(host.ExecutablePath())});
    Platform platform;
    platform.fonts = &fonts;
    platform.host = &host;
    SdlBoxes boxes(loop.Video(), &platform);
    const int codepage = UiBoxCodepage(language);
    boxes.Show(
        FromUtf8(UiFormat(language, UiText::StartFailureCaption), codepage),
        FromUtf8(WrapBoxText(StartupFailureBoxText(language, failure), kBoxColumns), codepage),
        win32::MB_OK | win32::MB_ICONERROR, codepage, false);
}
