#pragma once
#include <functional>
#include <string>

#include "platform/clock.h"

// Where Print Screen writes: $XDG_PICTURES_DIR/Vomarin/ when that is an
// absolute path, else ~/Pictures/Vomarin/; always ends in '/'.
std::string ScreenshotFolder();
// "<folder><game>-YYYYMMDD-HHMMSS.png", with "-2", "-3", ... before ".png"
// when a file of that name is already there (two presses in one second).
// Characters of the game's name that would make a path are replaced by '_'.
std::string ScreenshotPath(const std::string& folder, const std::string& game, const LocalTime& t,
                           const std::function<bool(const std::string&)>& exists);
