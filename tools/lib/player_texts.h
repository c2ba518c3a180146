#pragma once
// The texts a player reads, found in the code the flow analysis reached:
// messages, texts put into string variables (choices, menu items, speakers),
// message boxes and the window title. File names, registry names and the
// click-wait marks are not texts for a translator, nor a text put into a
// string variable that the scripts then use as a font face, the CD's label or
// a value in the settings store.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/lib/flow_analysis.h"

struct PlayerText {
    uint32_t entry = 0;
    uint32_t command = 0;  // offset of the command
    uint32_t field = 0;    // offset of the text's first byte
    int operand = 0;       // 1-based operand number
    std::string commandName;
    std::string bytes;  // in the game's code page, without the NUL
    bool inlineShowText = false;
    uint32_t variable = 0;  // AssignText and AddText: the operand word they write
};

// `blocks` as the engine loads them (unpacked). Empty texts are left out.
std::vector<PlayerText> FindPlayerTexts(std::span<const std::vector<uint8_t>> blocks,
                                        const ArchiveFlow& flow);

// "entry0:0x01A4:3": the PO message context of a text.
std::string TextContext(const PlayerText& text);
