// Where Print Screen writes on a POSIX desktop: the XDG pictures folder.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/desktop/screenshot_name.h"

std::string ScreenshotFolder() {
    std::string base;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && pictures[0] == '/') {
        base = pictures;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            // With HOME unset or empty, the user's passwd entry supplies the directory; if that
            // fails too, the path starts from "./Pictures".
            if (struct passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
        }
        base = std::string(home && home[0] ? home : ".") + "/Pictures";
    }
    // Never empty here, so back() is valid; "/" gains no second slash.
    if (base.back() != '/') base += '/';
    return base + "Vomarin/";
}
