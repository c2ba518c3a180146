#pragma once
// A translator's PO file matched to the texts of a game: which inline texts
// get which bytes, and what was refused and why. scitext import writes the
// result into a new archive; the engine's --translation applies the same
// result in memory, so both play the same game.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "tools/lib/archive_project.h"
#include "tools/lib/flow_analysis.h"
#include "tools/lib/player_texts.h"
#include "tools/lib/po_file.h"

struct TranslationReport {
    int line = 0;       // the PO entry's line; 0 for a text no entry names
    std::string where;  // the message's key or script position
    std::string text;   // what is wrong and what was done
};

struct TranslationCounts {
    int translated = 0;  // msgstr put in (too wide ones included)
    int empty = 0;       // empty msgstr: the original text kept
    int fuzzy = 0;       // fuzzy msgstr: the original text kept
    int refused = 0;     // a msgstr that cannot go in, or an entry naming no text
    int tooWide = 0;     // put in, but a line runs past the bitmap's edge
};

struct TranslationResult {
    TextReplacements replacements;  // per entry, by the field offset of each text
    std::vector<TranslationReport> reports;
    TranslationCounts counts;
};

struct TranslatedGame {
    std::span<const std::vector<uint8_t>> loaded;  // the entries as the engine loads them
    const ArchiveFlow* flow = nullptr;
    const std::vector<PlayerText>* texts = nullptr;
    int codepage = 936;      // the game's
    int target = 936;        // the code page the new texts are written in
    Fonts* fonts = nullptr;  // measures lines and looks for glyphs; none: not measured
};

TranslationResult ApplyTranslation(const std::vector<PoEntry>& entries, const TranslatedGame& game);

// "12 translated, 3 kept original (empty), 1 fuzzy (kept original), 0 refused, 2 too wide".
std::string TranslationSummary(const TranslationCounts& counts);
