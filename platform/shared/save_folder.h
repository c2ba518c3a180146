#pragma once
#include <string>
#include <string_view>

// Where a game's save files go when its own folder takes no writes: a folder
// per game in the XDG data folder, $XDG_DATA_HOME/vomarin/<game>/ (else
// ~/.local/share/vomarin/<game>/). `game` is the .ini's base name; characters
// a folder name cannot hold become '_'. Ends in '/'.
std::string DefaultSaveFolder(std::string_view game);

// True when a file can be created in `folder`: a probe file is made there and
// removed again. The mode bits alone would mislead: root ignores them, and a
// read-only mount refuses every write whatever they say.
bool FolderTakesWrites(const std::string& folder);
