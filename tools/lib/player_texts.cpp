#include "tools/lib/player_texts.h"

#include <string_view>

#include "tools/lib/command_decoder.h"

namespace {

// The command table says which operands hold a text a player reads: a TEXT
// (drawn by the message commands) and a SHOWN string, and a PUT string unless
// its variable next serves as a NAME (a font face, the CD's label, a value in
// the settings store), which no player reads.
bool ReadByPlayer(OperandLayout kind) {
    return kind == OperandLayout::TEXT || kind == OperandLayout::SHOWN ||
           kind == OperandLayout::PUT;
}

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
        for (size_t i = 0; i < c->info->operands.size() && i < c->pieces.size(); ++i)
            if (c->info->operands[i] == OperandLayout::NAME && !c->pieces[i].isString &&
                c->pieces[i].word == variable)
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
            const auto& kinds = c->info->operands;
            for (size_t i = 0; i < kinds.size() && i < c->pieces.size(); ++i) {
                if (!ReadByPlayer(kinds[i])) continue;
                const DecodedPiece& piece = c->pieces[i];
                if (!piece.isString || piece.bytes.empty()) continue;
                PlayerText text;
                text.entry = e;
                text.command = offset;
                text.field = piece.at;
                text.operand = int(i) + 1;
                text.commandName = std::string(c->info->name);
                text.bytes = piece.bytes;
                text.inlineShowText = kinds[i] == OperandLayout::TEXT;
                if (kinds[i] == OperandLayout::PUT && i > 0) {
                    text.variable = c->pieces[i - 1].word;
                    if (UsedAsName(blocks[e], flow.entries[e], offset, text.variable)) continue;
                }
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
