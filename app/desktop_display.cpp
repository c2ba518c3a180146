/*
 * Opens the SDL loop for a desktop window and saves screenshots as PNG files. The two functions
 * share no state: one checks the environment before it builds a loop, the other settles on a path
 * and writes the picture there.
 */
#include "app/desktop_display.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/codec/png_writer.h"
#include "platform/desktop/screenshot_name.h"
#include "platform/sdl/sdl_event_loop.h"

std::unique_ptr<SdlEventLoop> OpenDisplayLoop() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER"))
        return nullptr;
    auto loop = std::make_unique<SdlEventLoop>();
    // A loop without working video is destroyed on this return, so the caller gets either null or
    // a loop whose video is ready.
    if (!loop->VideoReady()) return nullptr;
    return loop;
}

std::string SaveScreenshot(const std::string& name, const LocalTime& now, int width, int height,
                           const uint8_t* rgb) {
    const std::string folder = ScreenshotFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = ScreenshotPath(folder, name, now, [](const std::string& p) {
        std::error_code e;
        return std::filesystem::exists(p, e);
    });
    if (!WritePng(path, width, height, rgb)) {
        std::fprintf(stderr, "vomarin: cannot write the screenshot %s\n", path.c_str());
        return {};
    }
    std::fprintf(stderr, "vomarin: screenshot written to %s\n", path.c_str());
    return path;
}
