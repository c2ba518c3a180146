/*
 * Derives player data paths from the environment and the game id; only EnsureDataFolder creates
 * anything on disk.
 */
#include "platform/shared/game_data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, since it would make the folder depend on the working directory.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        if (struct passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    if (home == nullptr || home[0] == '\0') return "./.local/share";
    return std::string(home) + "/.local/share";
}

}  // namespace

std::string GameDataFolder(std::string_view gameId) {
    std::string id(gameId.empty() ? std::string_view("vomarin") : gameId);
    // A name is one path component: no separators, no "." or "..".
    for (char& c : id)
        if (c == '/') c = '_';
    // Slashes are already replaced, so "../x" has become ".._x" and only a bare dot name remains
    // to catch.
    if (id == "." || id == "..") id = "_";
    return DataHome() + "/vomarin/" + id + "/";
}

std::string DataRootFolder() {
    return DataHome() + "/vomarin/";
}

bool EnsureDataFolder(const std::string& folder) {
    std::error_code ec;
    // An existing folder gives no error, so the chmod runs on it too.
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    ::chmod(folder.c_str(), 0700);
    return std::filesystem::is_directory(folder, ec);
}
