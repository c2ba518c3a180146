#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"

class SdlEventLoop;

// The SDL loop of a desktop window, or null when there is no display to open
// it on. Without a display SDL may still start a console or off-screen driver
// and run where nobody sees it; only an explicit SDL_VIDEODRIVER asks for that.
std::unique_ptr<SdlEventLoop> OpenDisplayLoop();

// Print Screen: writes the RGB picture as <pictures folder>/<name>-<time>.png
// and says so on stderr; the path written, or empty when it could not be.
std::string SaveScreenshot(const std::string& name, const LocalTime& now, int width, int height,
                           const uint8_t* rgb);
