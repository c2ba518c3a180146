#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "script/game_location.h"

// Which game this is, for the player's own data of it (seen messages,
// snapshot slots, saves kept outside a read-only game folder, the library's
// entry). Two different games never share it, even when their .ini files have
// the same name (an original and its translation usually do), and a game
// keeps it when its folder is moved or copied.
//
// The identity is "<.ini base name>-<8 hex digits>": the digits are the FNV-1a
// 64 hash of the raw bytes of entry 0 of the script archive (the file the
// .ini's first line names), folded to 32 bits (high half XOR low half) and
// written in lower case. The base name is kept as one path component ('/'
// and NUL become '_', "." and ".." become "_"). Every backend (desktop, web)
// keys the player's data with it; see README, "Where a game's data goes".
struct GameIdentity {
    std::string id;            // the folder name; empty when the archive was unreadable
    std::string baseName;      // the .ini's base name, as a path component
    std::string archiveName;   // the .ini's first line
    uint64_t archiveHash = 0;  // FNV-1a 64 of the whole archive file (snapshots carry it)
};

// The identity from the base name and entry 0's bytes alone (no files read).
std::string GameIdentityName(std::string_view baseName, std::span<const uint8_t> entry0);
// The base name as a path component.
std::string DataFolderComponent(std::string_view baseName);

// Reads the .ini's first line and the script archive through `host`, as the
// engine reads them. A missing .ini or archive, or an archive without an entry
// 0, gives an empty `id` (the game cannot start either).
GameIdentity IdentifyGame(const GameLocation& game, Host& host);
