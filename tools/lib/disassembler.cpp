/*
 * Turns a block into source text in three passes: split it into units, choose the labels, then
 * print. Each byte belongs to exactly one unit, either a decoded command or a single byte that
 * starts none, so the units cover the block without gaps. Labels are settled before printing
 * because a jump may point backwards to a line that would already be written.
 */
#include "tools/lib/disassembler.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "tools/lib/command_decoder.h"
#include "tools/lib/script_text.h"
#include "vm/command_table.h"

namespace {

// Operands that hold an offset into the running block: these get labels.
// StartTaskAt's offset is in the current block only when its block is 255.
struct TargetRule {
    std::string_view name;
    size_t operand;
    // Index of the operand that holds the block number, or -1 when the target needs no such check.
    int blockOperand = -1;
};
// The names must match those in the command table; a command not listed here keeps its offsets as
// plain numbers.
constexpr TargetRule kTargets[] = {
    {"Jump", 0},        {"JumpRandom", 1},     {"Call", 0},
    {"JumpIfEqual", 2}, {"JumpIfNotEqual", 2}, {"JumpIfGreater", 2},
    {"JumpIfLess", 2},  {"SetEventTrap", 0},   {"StartTaskAt", 2, 1},
};

using Unit = DecodedCommand;

// Four digits are a minimum: 0x12 gives L_0012 and 0x12345 gives L_12345.
std::string LabelName(uint32_t offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L_%04X", offset);
    return buf;
}

const TargetRule* TargetOf(const CommandInfo& info) {
    for (const TargetRule& rule : kTargets)
        if (rule.name == info.name) return &rule;
    return nullptr;
}

// The offset a command's target operand names, when it names one in this block.
std::optional<uint32_t> TargetOffset(const Unit& unit) {
    const TargetRule* rule = TargetOf(*unit.info);
    if (!rule || rule->operand >= unit.pieces.size()) return std::nullopt;
    if (rule->blockOperand >= 0 && unit.pieces[size_t(rule->blockOperand)].word != 255)
        return std::nullopt;
    uint32_t word = unit.pieces[rule->operand].word;
    // Larger words are variables or negative numbers: 0x10000005 is g5, whose value is not known
    // from the bytes.
    if (word > 0x0FFFFFFF) return std::nullopt;
    return word;
}

void AddLine(std::string& out, const std::string& text, uint32_t offset,
             const DisassembleOptions& options) {
    out += "    ";
    out += text;
    if (options.offsets) {
        size_t width = text.size() + 4;
        // Lines the comments up at column 48: a 20-character text takes 24 columns with its indent
        // and gets 24 spaces. Longer lines get a single space.
        out.append(width < 48 ? 48 - width : 1, ' ');
        out += "; " + HexNumber(offset, 4);
    }
    out += '\n';
}

}  // namespace

std::string Disassemble(std::span<const uint8_t> block, const DisassembleOptions& options) {
    std::vector<Unit> units;
    for (size_t at = 0; at < block.size();) {
        std::optional<Unit> unit = DecodeCommand(block, at);
        // A byte that starts no command becomes a unit of length 1 without info, and decoding
        // tries again at the next byte, so the loop always moves on.
        if (!unit) {
            unit.emplace();
            unit->offset = uint32_t(at);
            unit->length = 1;
        }
        at += unit->length;
        units.push_back(std::move(*unit));
    }

    // Targets get labels only where a line starts, so the label's offset is
    // exactly the number it replaces.
    std::set<uint32_t> starts;
    for (const Unit& u : units) starts.insert(u.offset);
    // The end of the block counts as a start, so a jump to just past the last byte can have a
    // label too.
    starts.insert(uint32_t(block.size()));
    std::set<uint32_t> labels;
    for (const Unit& u : units) {
        if (!u.info) continue;
        std::optional<uint32_t> target = TargetOffset(u);
        // A target inside a command gets no label and stays a number.
        if (target && starts.count(*target)) labels.insert(*target);
    }

    std::string out;
    for (size_t i = 0; i < units.size();) {
        const Unit& u = units[i];
        if (labels.count(u.offset)) out += LabelName(u.offset) + ":\n";
        if (!u.info) {
            // Runs of bytes that are not commands, 16 to a line, broken where
            // a label has to start.
            std::string line = ".byte ";
            size_t n = 0;
            // The first byte is taken unconditionally because its own label, if any, is already
            // printed. With 20 such bytes and a label on the sixth, the lines hold 5 and 15 bytes.
            do {
                if (n) line += ", ";
                line += HexNumber(block[units[i + n].offset], 2);
                ++n;
            } while (n < 16 && i + n < units.size() && !units[i + n].info &&
                     !labels.count(units[i + n].offset));
            AddLine(out, line, u.offset, options);
            i += n;
            continue;
        }
        std::string line = OpcodeName(*u.info);
        std::optional<uint32_t> target = TargetOffset(u);
        // Only the operand the rule names may turn into a label; another operand with the same
        // value is still written as a number.
        const TargetRule* rule = TargetOf(*u.info);
        for (size_t k = 0; k < u.pieces.size(); ++k) {
            const DecodedPiece& piece = u.pieces[k];
            line += k == 0 ? " " : ", ";
            if (piece.isString)
                line += QuoteBytes(piece.bytes, options.codepage);
            else if (target && labels.count(*target) && rule && rule->operand == k)
                line += LabelName(*target);
            else
                line += FormatWord(piece.word, piece.layout == OperandLayout::VAR);
        }
        AddLine(out, line, u.offset, options);
        ++i;
    }
    // No unit starts at the end of the block, so the loop cannot have printed this label.
    if (labels.count(uint32_t(block.size()))) out += LabelName(uint32_t(block.size())) + ":\n";
    return out;
}
