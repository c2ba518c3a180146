/*
 * Turns the GAME argument into the folder, .ini path and base name of the game. Strings become
 * paths through PathOfUtf8 and come back through Utf8OfPath, so callers see UTF-8 only. LocateGame
 * and IniFilesIn share one folder listing, so the files offered are the ones chosen from.
 */
#include "script/game_location.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 everywhere in the program. A char8_t string converts as UTF-8
// on every system (a char one would go through Windows' ANSI code page); on
// POSIX systems both are the same bytes.
fs::path PathOfUtf8(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8OfPath(const fs::path& path) {
    // The generic form has '/' between the parts on Windows too, which FolderOf relies on when it
    // looks at the last character.
    std::u8string utf8 = path.generic_u8string();
    return std::string(utf8.begin(), utf8.end());
}

bool HasIniExtension(const fs::path& p) {
    std::string ext = Utf8OfPath(p.extension());
    // Lowered so that "GAME.INI" counts as well. The unsigned char keeps bytes above 127 within
    // the range tolower accepts.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".ini";
}

// "g/a.ini" gives "g/", a bare "a.ini" gives "./", and "/a.ini" keeps its single "/".
std::string FolderOf(const fs::path& file) {
    std::string dir = Utf8OfPath(file.parent_path());
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    return dir;
}

GameLocation FromIni(const fs::path& ini) {
    return {FolderOf(ini), Utf8OfPath(ini), Utf8OfPath(ini.stem())};
}

std::vector<fs::path> IniPathsIn(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> inis;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && HasIniExtension(e.path())) inis.push_back(e.path());
    // A directory is listed in no set order; sorting keeps the names in the error message and in
    // IniFilesIn stable.
    std::sort(inis.begin(), inis.end());
    return inis;
}

}  // namespace

std::vector<std::string> IniFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::path& p : IniPathsIn(PathOfUtf8(folder)))
        names.push_back(Utf8OfPath(p.filename()));
    return names;
}

std::optional<GameLocation> LocateGame(const std::string& executablePath, const std::string& game,
                                       std::string& error) {
    if (game.empty()) {
        // A program named `game` reads `game.ini` beside itself.
        fs::path exe = PathOfUtf8(executablePath);
        // "bin/game.exe" gives "bin/game.ini". Whether that file exists is not checked here.
        fs::path ini = exe.parent_path() / PathOfUtf8(Utf8OfPath(exe.stem()) + ".ini");
        return GameLocation{FolderOf(exe), Utf8OfPath(ini), Utf8OfPath(exe.stem())};
    }
    std::error_code ec;
    fs::path path = PathOfUtf8(game);
    // A path that does not exist is no directory either, so it is taken as the .ini file
    // unchecked, and opening it is left to the caller.
    if (!fs::is_directory(path, ec)) return FromIni(path);

    std::vector<fs::path> inis = IniPathsIn(path);
    if (inis.size() == 1) return FromIni(inis.front());
    if (inis.empty()) {
        error =
            "no .ini file in the game folder " + game + ": give the game's folder or its .ini file";
    } else {
        error = "the game folder " + game + " holds several .ini files; name one of them:";
        for (const fs::path& p : inis) error += "\n  " + Utf8OfPath(p);
    }
    return std::nullopt;
}
