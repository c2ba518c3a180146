#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_library.h"
#include "app/player/overlay_drawing.h"

// What the game library's window lists of one game played before or added:
// its entry (record, data folder), the title to show, and a small picture —
// the quick slot's thumbnail, else the game's last screenshot, else none.
struct LibraryGame {
    LibraryEntry entry;
    std::string title;  // UTF-8: the record's title, else the .ini's base name
    std::shared_ptr<const PanelPicture> picture;
};

inline constexpr int kLibraryPictureWidth = 160, kLibraryPictureHeight = 120;

// The games of `dataRoot` (ListLibrary's order: newest first). Screenshots
// are looked for in `screenshotFolder` (ends in '/', may be empty) under the
// name Print Screen gives them: `ScreenshotPrefixOf(base name)` followed by
// the date and time.
std::vector<LibraryGame> LoadLibraryGames(
    const std::string& dataRoot, const std::string& screenshotFolder,
    const std::function<std::string(const std::string&)>& screenshotPrefixOf);

// The quick slot's thumbnail of a data folder (ends in '/'); null when the
// quick slot is missing, damaged or has no thumbnail.
std::shared_ptr<const PanelPicture> QuickSlotPicture(const std::string& dataFolder);
// The newest "<prefix>YYYYMMDD-HHMMSS[-N].png" of `folder`, shrunk to fit
// kLibraryPictureWidth x kLibraryPictureHeight; null when there is none.
std::shared_ptr<const PanelPicture> LastScreenshotPicture(const std::string& folder,
                                                          const std::string& prefix);

// Forgets a game: its record (game.txt) goes, so the library lists it no
// more; its saves, snapshots and the messages seen stay in its data folder
// (playing it again brings it back with them). False with `error` when the
// record cannot be removed.
bool ForgetGame(const LibraryEntry& entry, std::string& error);
