/*
 * Decodes again the commands that the flow analysis reached and picks out their non-empty strings
 * by a table of command names and operands. Results come in order of entry, then offset, then
 * table row, and TextContext turns a text's position into its key.
 */
#include "tools/lib/player_texts.h"

#include <string_view>

#include "tools/lib/command_decoder.h"

namespace {

// Commands whose inline string (at that 0-based operand) a player reads.
struct TextOperand {
    std::string_view command;
    size_t operand;
};
// A command with two texts has two rows, so one ShowMessageBox can yield two results with
// different operand numbers.
constexpr TextOperand kTextOperands[] = {
    {"ShowText", 2},       {"AssignText", 1},     {"AddText", 1},
    {"ShowValueBox", 0},   {"SetWindowTitle", 0}, {"SetMessageCaption", 0},
    {"SetMessageText", 0}, {"ShowMessageBox", 0}, {"ShowMessageBox", 1},
};

}  // namespace

std::vector<PlayerText> FindPlayerTexts(std::span<const std::vector<uint8_t>> blocks,
                                        const ArchiveFlow& flow) {
    std::vector<PlayerText> texts;
    for (uint32_t e = 0; e < flow.entries.size() && e < blocks.size(); ++e) {
        for (const auto& [offset, length] : flow.entries[e].commands) {
            std::optional<DecodedCommand> c = DecodeCommand(blocks[e], offset);
            if (!c) continue;
            for (const TextOperand& t : kTextOperands) {
                // The count is tested before `pieces` is indexed, as a command may decode to fewer
                // operands than the table expects.
                if (c->info->name != t.command || t.operand >= c->pieces.size()) continue;
                const DecodedPiece& piece = c->pieces[t.operand];
                if (!piece.isString || piece.bytes.empty()) continue;
                PlayerText text;
                text.entry = e;
                text.command = offset;
                text.field = piece.at;
                // The table counts from 0 and the result from 1, so the third operand of ShowText
                // is stored as 3.
                text.operand = int(t.operand) + 1;
                text.commandName = std::string(c->info->name);
                text.bytes = piece.bytes;
                text.inlineShowText = t.command == "ShowText";
                if (t.command == "AssignText" || t.command == "AddText")
                    text.variable = c->pieces[0].word;
                texts.push_back(std::move(text));
            }
        }
    }
    return texts;
}

// Built from position alone, so it changes if the command moves.
std::string TextContext(const PlayerText& text) {
    return "entry" + std::to_string(text.entry) + ":" + HexNumber(text.command, 4) + ":" +
           std::to_string(text.operand);
}
