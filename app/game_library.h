#pragma once
#include <string>
#include <vector>

#include "app/player/game_data.h"
#include "platform/host.h"

// The games played before (or added): every data folder under `dataRoot`
// (<XDG data folder>/vomarin/) whose game.txt names a .ini. Newest first.
struct LibraryEntry {
    std::string folder;  // the game's data folder, ends in '/'
    GameRecord record;
    bool found = false;  // the .ini is still there
};
std::vector<LibraryEntry> ListLibrary(const std::string& dataRoot);
// The lines --list prints: "<id>  <last played or 'never played'>  <title>  <.ini>".
std::vector<std::string> LibraryLines(const std::vector<LibraryEntry>& entries);

// --add DIR: the folder (or .ini) is a game when its .ini's first line names
// an archive that is there; its data folder and game.txt are made (a game
// played before keeps its record, with the .ini's place brought up to date).
// False with `error` saying why it is no game.
bool AddToLibrary(const std::string& dataRoot, const std::string& game, Host& host,
                  std::string& added, std::string& error);
