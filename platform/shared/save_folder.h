#pragma once
#include <string>

// A game's save files go to its data folder (GameDataFolder, beside the
// player's own data of that game) when its own folder takes no writes.

// True when a file can be created in `folder`: a probe file is made there and
// removed again. The mode bits alone would mislead: root ignores them, and a
// read-only mount refuses every write whatever they say.
bool FolderTakesWrites(const std::string& folder);
