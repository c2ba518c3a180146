#pragma once
// A script archive carrying a translation: the texts of a PO file put into
// its entries, every offset relocated. scitext import writes the result as a
// new archive; the engine's --translation plays it from memory. Both come
// here, so both play the same game.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "tools/lib/po_file.h"
#include "tools/lib/translation_apply.h"

struct TranslatedArchive {
    std::vector<std::vector<uint8_t>> entries;  // as they go into the archive
    TranslationResult result;                   // what went in, what was refused
    std::vector<std::string> errors;            // the archive could not be rebuilt
    bool ok() const { return errors.empty(); }
};

// `stored`: the archive's entries as stored. `codepage`: the game's;
// `target`: the code page the new texts are written in. `fonts` measures the
// lines (none: not measured).
TranslatedArchive TranslateArchive(const std::vector<std::vector<uint8_t>>& stored,
                                   const std::vector<PoEntry>& entries, int codepage, int target,
                                   Fonts* fonts);

// The reports as scitext import writes them, one line each: "PO:LINE: where: what".
std::vector<std::string> ReportLines(const TranslationResult& result, const std::string& poName,
                                     const std::string& program);
