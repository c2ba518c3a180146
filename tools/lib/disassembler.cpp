#include "tools/lib/disassembler.h"

#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "tools/lib/command_decoder.h"
#include "tools/lib/script_text.h"
#include "vm/command_table.h"

namespace {

using Unit = DecodedCommand;

// Four digits are a minimum: 0x12 gives L_0012 and 0x12345 gives L_12345.
std::string LabelName(uint32_t offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L_%04X", offset);
    return buf;
}

// The operand that holds an offset into the running block, which gets a
// label: a CODE operand, or the AT operand of a task started in block 255
// (this block).
std::optional<size_t> TargetOperand(const Unit& unit) {
    const CommandInfo& info = *unit.info;
    for (size_t i = 0; i < info.operands.size() && i < unit.pieces.size(); ++i) {
        if (info.operands[i] == OperandLayout::CODE) return i;
        if (info.operands[i] == OperandLayout::AT && info.flow == CommandFlow::STARTS_TASK) {
            for (size_t b = 0; b < info.operands.size() && b < unit.pieces.size(); ++b)
                if (info.operands[b] == OperandLayout::BLOCK && unit.pieces[b].word == 255)
                    return i;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The offset a command's target operand names, when it names one in this block.
std::optional<uint32_t> TargetOffset(const Unit& unit) {
    std::optional<size_t> operand = TargetOperand(unit);
    if (!operand) return std::nullopt;
    uint32_t word = unit.pieces[*operand].word;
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
    starts.insert(uint32_t(block.size()));
    std::set<uint32_t> labels;
    for (const Unit& u : units) {
        if (!u.info) continue;
        std::optional<uint32_t> target = TargetOffset(u);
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
        std::optional<size_t> targetOperand = TargetOperand(u);
        for (size_t k = 0; k < u.pieces.size(); ++k) {
            const DecodedPiece& piece = u.pieces[k];
            line += k == 0 ? " " : ", ";
            if (piece.isString)
                line += QuoteBytes(piece.bytes, options.codepage);
            else if (target && labels.count(*target) && targetOperand == k)
                line += LabelName(*target);
            else
                line += FormatWord(piece.word, piece.layout == OperandLayout::VAR);
        }
        AddLine(out, line, u.offset, options);
        ++i;
    }
    if (labels.count(uint32_t(block.size()))) out += LabelName(uint32_t(block.size())) + ":\n";
    return out;
}
