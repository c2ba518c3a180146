/*
 * Chooses a per-game save path from the environment without creating it, and separately tests a
 * folder by making and deleting a scratch file there.
 */
#include "platform/shared/save_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

std::string DefaultSaveFolder(std::string_view game) {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            if (struct passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
        }
        base = (home != nullptr && home[0] != '\0') ? std::string(home) + "/.local/share"
                                                    : std::string("./.local/share");
    }
    std::string name;
    for (char c : game) name += (c == '/' || c == '\0') ? '_' : c;
    // ".." would climb out of vomarin/, and an empty name or "." would put the saves directly in
    // it.
    if (name.empty() || name == "." || name == "..") name = "game";
    return base + "/vomarin/" + name + "/";
}

bool FolderTakesWrites(const std::string& folder) {
    std::string probe = folder;
    if (probe.empty()) probe = ".";
    if (probe.back() != '/') probe += '/';
    probe += ".vomarin-probe-XXXXXX";
    // mkstemp fills in the X's in place and creates a new file, so no existing one is overwritten.
    int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}
