#include "script/game_location.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HasIniExtension(const fs::path& p) {
    std::string ext = p.extension().generic_string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".ini";
}

std::string FolderOf(const fs::path& file) {
    std::string dir = file.parent_path().generic_string();
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    return dir;
}

GameLocation FromIni(const fs::path& ini) {
    return {FolderOf(ini), ini.generic_string(), ini.stem().generic_string()};
}

std::vector<fs::path> IniPathsIn(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> inis;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && HasIniExtension(e.path())) inis.push_back(e.path());
    std::sort(inis.begin(), inis.end());
    return inis;
}

}  // namespace

std::vector<std::string> IniFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::path& p : IniPathsIn(fs::path(folder)))
        names.push_back(p.filename().generic_string());
    return names;
}

std::optional<GameLocation> LocateGame(const std::string& executablePath, const std::string& game,
                                       std::string& error) {
    if (game.empty()) {
        // A program named `game` reads `game.ini` beside itself.
        fs::path exe(executablePath);
        fs::path ini = exe.parent_path() / (exe.stem().generic_string() + ".ini");
        return GameLocation{FolderOf(exe), ini.generic_string(), exe.stem().generic_string()};
    }
    std::error_code ec;
    fs::path path(game);
    if (!fs::is_directory(path, ec)) return FromIni(path);

    std::vector<fs::path> inis = IniPathsIn(path);
    if (inis.size() == 1) return FromIni(inis.front());
    if (inis.empty()) {
        error =
            "no .ini file in the game folder " + game + ": give the game's folder or its .ini file";
    } else {
        error = "the game folder " + game + " holds several .ini files; name one of them:";
        for (const fs::path& p : inis) error += "\n  " + p.generic_string();
    }
    return std::nullopt;
}
