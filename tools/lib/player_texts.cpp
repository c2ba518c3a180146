#include "tools/lib/player_texts.h"

#include <string_view>

#include "tools/lib/command_decoder.h"

namespace {

// Commands whose inline string (at that 0-based operand) a player reads.
struct TextOperand {
    std::string_view command;
    size_t operand;
};
constexpr TextOperand kTextOperands[] = {
    {"ShowText", 2},       {"AssignText", 1},     {"AddText", 1},
    {"ShowValueBox", 0},   {"SetWindowTitle", 0}, {"SetMessageCaption", 0},
    {"SetMessageText", 0}, {"ShowMessageBox", 0}, {"ShowMessageBox", 1},
};

// Operands that scripts fill from a string variable but that name something
// (a font face, the CD's label, a value in the settings store): a text put
// there is no text a player reads.
constexpr TextOperand kNameOperands[] = {
    {"SetFontFaceFromString", 1},
    {"OpenSystem", 4},
    {"WriteRegistryString", 1},
    {"WriteRegistryDefault", 0},
};

// A command after which the next one does not follow it straight: the task
// leaves for good, or other code runs first (a call, a task it starts). A
// branch, a loop's end or a load into another block keeps to the line.
bool EndsStraightLine(CommandFlow flow) {
    switch (flow) {
        case CommandFlow::ENDS:
        case CommandFlow::JUMPS:
        case CommandFlow::RETURNS:
        case CommandFlow::CALLS:
        case CommandFlow::CHAINS:
        case CommandFlow::STARTS_TASK:
            return true;
        case CommandFlow::NEXT:
        case CommandFlow::BRANCHES:
        case CommandFlow::REPEATS:
        case CommandFlow::LOADS:
        case CommandFlow::MOVES_TASK:
            return false;
    }
    return false;
}

// Whether the text put into `variable` by the command at `from` is next used
// as a name: the commands after it, up to the first that uses the variable or
// leaves the straight line, decide.
bool UsedAsName(std::span<const uint8_t> block, const EntryFlow& flow, uint32_t from,
                uint32_t variable) {
    auto it = flow.commands.upper_bound(from);
    for (int n = 0; it != flow.commands.end() && n < 32; ++it, ++n) {
        std::optional<DecodedCommand> c = DecodeCommand(block, it->first);
        if (!c) return false;
        for (const TextOperand& t : kNameOperands)
            if (c->info->name == t.command && t.operand < c->pieces.size() &&
                !c->pieces[t.operand].isString && c->pieces[t.operand].word == variable)
                return true;
        for (const DecodedPiece& piece : c->pieces)
            if (!piece.isString && piece.word == variable) return false;
        if (EndsStraightLine(c->info->flow)) return false;
    }
    return false;
}

}  // namespace

std::vector<PlayerText> FindPlayerTexts(std::span<const std::vector<uint8_t>> blocks,
                                        const ArchiveFlow& flow) {
    std::vector<PlayerText> texts;
    for (uint32_t e = 0; e < flow.entries.size() && e < blocks.size(); ++e) {
        for (const auto& [offset, length] : flow.entries[e].commands) {
            std::optional<DecodedCommand> c = DecodeCommand(blocks[e], offset);
            if (!c) continue;
            for (const TextOperand& t : kTextOperands) {
                if (c->info->name != t.command || t.operand >= c->pieces.size()) continue;
                const DecodedPiece& piece = c->pieces[t.operand];
                if (!piece.isString || piece.bytes.empty()) continue;
                PlayerText text;
                text.entry = e;
                text.command = offset;
                text.field = piece.at;
                text.operand = int(t.operand) + 1;
                text.commandName = std::string(c->info->name);
                text.bytes = piece.bytes;
                text.inlineShowText = t.command == "ShowText";
                if (t.command == "AssignText" || t.command == "AddText") {
                    text.variable = c->pieces[0].word;
                    if (UsedAsName(blocks[e], flow.entries[e], offset, text.variable)) continue;
                }
                texts.push_back(std::move(text));
            }
        }
    }
    return texts;
}

std::string TextContext(const PlayerText& text) {
    return "entry" + std::to_string(text.entry) + ":" + HexNumber(text.command, 4) + ":" +
           std::to_string(text.operand);
}
