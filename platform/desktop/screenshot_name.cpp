/*
 * Builds a screenshot path from a cleaned game name and a time stamp, leaving the check for taken
 * names to the caller's predicate.
 */
#include "platform/desktop/screenshot_name.h"

#include <cstdio>
#include <cstdlib>

std::string ScreenshotPath(const std::string& folder, const std::string& game, const LocalTime& t,
                           const std::function<bool(const std::string&)>& exists) {
    std::string name = game.empty() ? std::string("game") : game;
    for (char& c : name)
        if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (name == "." || name == "..") name = "game";
    char stamp[32];
    // The remainders bound each field's digits so the stamp fits its buffer: year 12024 prints as
    // 2024.
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", t.year % 10000, t.month % 100,
                  t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
    std::string stem = folder + name + stamp;
    std::string path = stem + ".png";
    for (int n = 2; exists(path) && n < 1000; ++n) path = stem + "-" + std::to_string(n) + ".png";
    return path;
}
