#pragma once
// --translation (or `translation =` in the .ini's [vomarin] section): the game
// played with a PO file's texts, as scitext import would have written them,
// without writing anything. The script archive is translated in memory at
// start-up by the import's own code (script/translated_archive) and the engine
// reads it in place of the file; every other file is the game's.
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/host.h"
#include "script/game_location.h"

// A host that gives the translated archive for the script archive's path and
// is `inner` in everything else. None with `error` set when the PO file or
// the archive cannot be read or the archive cannot be rebuilt. What the
// import would report (refused entries, lines too wide) goes into `said`
// (UTF-8 lines), with a summary line; `tooWide` says whether lines would run
// past their bitmaps (the written game would ask for word wrap).
std::unique_ptr<Host> TranslatedGameHost(Host& inner, const GameLocation& game,
                                         const std::string& poPath, int codepage, Fonts& fonts,
                                         std::vector<std::string>& said, bool& tooWide,
                                         std::string& error);
