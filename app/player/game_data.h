#pragma once
#include <string>
#include <vector>

#include <cstdint>

// The folder of one game's player data under the XDG data folder
// (GameDataFolder of the game's identity), and what the last release kept
// under the .ini's base name alone: that folder was shared by every game of
// the same .ini name, so its files are moved into the identity's folder only
// when they are this game's.

// What a move found and did, one line per file moved or left, for the log.
struct DataFolderMove {
    std::vector<std::string> moved;  // file names now in the identity's folder
    std::vector<std::string> left;   // "name: why" for files that stayed
};

// Moves this game's files of `oldFolder` into `newFolder` (both end in '/').
// A snapshot is this game's when its header names `gameName` and
// `archiveHash`; one of another game (or damaged) stays. The other files
// (seen messages, save files) carry no owner: they move unless a snapshot of
// another game shows that the folder was shared. A file the new folder already
// has is never replaced. Moves are renames: nothing is copied or lost; the old
// folder is removed once empty.
DataFolderMove MoveOldDataFolder(const std::string& oldFolder, const std::string& newFolder,
                                 const std::string& gameName, uint64_t archiveHash);

// The record of the game in its data folder (game.txt): which .ini it was
// last run from, its title and when it was last played, so a list of the games
// played before can show them. Lines "key=value", UTF-8.
struct GameRecord {
    std::string id;
    std::string iniPath;
    std::string title;
    long long lastPlayed = 0;  // seconds since 1970
};
inline constexpr const char* kGameRecordFile = "game.txt";
std::string FormatGameRecord(const GameRecord& r);
// Unknown lines are skipped; false when the text names no .ini.
bool ParseGameRecord(const std::string& text, GameRecord& out);
// Reads `folder`'s record (an empty one when it has none).
GameRecord ReadGameRecord(const std::string& folder);
// Writes it atomically; false when it cannot.
bool WriteGameRecord(const std::string& folder, const GameRecord& r);
