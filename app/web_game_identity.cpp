// The player page asks which game a folder holds before it keeps the game in
// the browser's storage, so every game is stored under its identity (as the
// desktop keys its data folder) and not under its .ini's name, which an
// original and its translation usually share.
#include <emscripten.h>

#include <string>

#include "app/game_identity.h"
#include "platform/shared/posix_host.h"
#include "platform/web/web_paths.h"
#include "script/game_location.h"

extern "C" {
// The identity of the game in `folder` (a folder holding one .ini), or "" when
// it has none (no .ini, several, or a script archive that cannot be read).
// The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vomarin_web_game_id(const char* folder) {
    static std::string id;
    std::string error;
    id.clear();
    std::optional<GameLocation> where = LocateGame(kWebProgramPath, folder ? folder : "", error);
    if (!where) return id.c_str();
    PosixHost host;
    id = IdentifyGame(*where, host).id;
    return id.c_str();
}
}
