#pragma once
// Whether a text fits where the scripts draw it: the width left on the
// bitmap from the pen position, measured in the font slot's font by the
// engine's own glyph source. The places are read from the commands in archive
// order (CreateBitmap, SetFontAttributes, SetMessagePen, BeginChoiceMenu,
// and the commands that draw: ShowText, AddChoice, RequestTextInput) where
// their operands are numbers. A text put into a string variable takes the
// place where it is drawn next, followed from its AssignText along the
// straight line and into the subroutines it calls; else the place of the
// first ShowText of that variable. A face set from a string
// variable (SetFontFaceFromString) is the last inline text put into it.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "tools/lib/flow_analysis.h"
#include "tools/lib/player_texts.h"

struct TextPlace {
    int width = 0;  // pixels from the pen to the bitmap's right edge
    FontRequest font;
    uint32_t slot = 0;  // the font slot
};

class TextPlaces {
public:
    TextPlaces(std::span<const std::vector<uint8_t>> blocks, const ArchiveFlow& flow);
    // None when the place cannot be told from numbers in the scripts.
    std::optional<TextPlace> PlaceOf(const PlayerText& text) const;

private:
    std::optional<TextPlace> DrawnFrom(uint32_t entry, uint32_t from, uint32_t variable,
                                       int depth) const;

    std::span<const std::vector<uint8_t>> blocks_;
    const ArchiveFlow& flow_;
    // The commands that draw a text (ShowText, AddChoice, RequestTextInput),
    // with the operand that holds it and where it is drawn.
    std::map<std::pair<uint32_t, uint32_t>, std::pair<size_t, TextPlace>> drawn_;
    std::map<std::pair<uint32_t, uint32_t>, TextPlace> inlinePlaces_;  // (entry, command)
    std::map<uint32_t, TextPlace> variablePlaces_;                     // by operand word
};

// The width of `bytes` drawn as the engine draws a text: one line (a '\n'
// breaks nothing); none when no face can be realised.
std::optional<int> WidestLine(Fonts& fonts, const FontRequest& font, const std::string& bytes);
