#pragma once
#include <string>
#include <string_view>

// The per-game folder of the player's own data (what the player has read, and
// what other player features keep): <XDG data folder>/vomarin/<game id>/, the
// XDG data folder being $XDG_DATA_HOME when absolute, else ~/.local/share.
// `gameId` is the game's .ini base name; the result ends in '/'.
std::string GameDataFolder(std::string_view gameId);
// <XDG data folder>/vomarin/, where every game's folder is; ends in '/'.
std::string DataRootFolder();
// Creates the folder and its parents (owner only); false when it cannot.
bool EnsureDataFolder(const std::string& folder);
