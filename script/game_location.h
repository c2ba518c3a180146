#pragma once
#include <optional>
#include <string>
#include <vector>

// Where the game is: the folder every data file is named from, the .ini file,
// and the base name the start-up messages use.
struct GameLocation {
    std::string baseDirectory;  // ends in '/'
    std::string iniPath;
    std::string baseName;  // the .ini's (or the executable's) name without folder and extension
};

// `game` is the GAME argument: empty (the game beside the executable, its .ini
// named after the executable), a .ini file, or a folder holding exactly one
// .ini file. None, with `error` set, when a folder holds no or several .ini files.
std::optional<GameLocation> LocateGame(const std::string& executablePath, const std::string& game,
                                       std::string& error);

// The .ini files of `folder` (their file names, sorted): what LocateGame
// chooses from when GAME is a folder.
std::vector<std::string> IniFilesIn(const std::string& folder);
