#pragma once
#include <string>
#include <vector>

#include "app/game_identity.h"
#include "platform/host.h"
#include "script/game_location.h"

// Whether a folder (or a .ini file) is a game the engine can start: it holds
// one .ini file whose first line names a script archive that is there and
// gives its entry 0. The game library's folder browser asks this before it
// adds a folder, and a game that failed to start is looked at again to tell
// the player why.
enum class GameProblem {
    None,
    NotThere,           // the folder or .ini does not exist
    NoIni,              // a folder without a .ini file
    SeveralInis,        // ... with more than one
    NoArchiveNamed,     // the .ini is empty, unreadable or its first line is empty
    ArchiveMissing,     // the archive the first line names is not in the folder
    ArchiveUnreadable,  // it is there but gives no entry 0 (damaged, or no script archive)
};

struct GameCheck {
    GameProblem problem = GameProblem::None;
    GameLocation location;          // when a .ini was found
    std::string archiveName;        // the .ini's first line, when read
    std::vector<std::string> inis;  // SeveralInis: their names
    GameIdentity identity;          // None: the game's identity
    bool Ok() const { return problem == GameProblem::None; }
};

// `path`: a folder or a .ini file; read through `host` as the engine reads a game.
GameCheck CheckGame(const std::string& path, Host& host);
