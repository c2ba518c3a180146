#include "tools/lib/disassembler.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "tools/lib/script_text.h"
#include "vm/command_table.h"

namespace {

// Operands that hold an offset into the running block: these get labels.
// StartTaskAt's offset is in the current block only when its block is 255.
struct TargetRule {
    std::string_view name;
    size_t operand;
    int blockOperand = -1;
};
constexpr TargetRule kTargets[] = {
    {"Jump", 0},        {"JumpRandom", 1},     {"Call", 0},
    {"JumpIfEqual", 2}, {"JumpIfNotEqual", 2}, {"JumpIfGreater", 2},
    {"JumpIfLess", 2},  {"SetEventTrap", 0},   {"StartTaskAt", 2, 1},
};

struct Piece {
    OperandLayout layout;
    bool isString = false;
    uint32_t word = 0;
    std::string bytes;
};

struct Unit {
    uint32_t offset = 0;
    uint32_t length = 1;
    const CommandInfo* info = nullptr;  // null: one byte that is not a command
    std::vector<Piece> pieces;
};

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The NUL-terminated text at `at`, without its NUL; none when the block ends first.
std::optional<std::string> ReadInline(std::span<const uint8_t> b, size_t at) {
    for (size_t end = at; end < b.size(); ++end)
        if (b[end] == 0) return std::string(b.begin() + long(at), b.begin() + long(end));
    return std::nullopt;
}

// The command at `at`, as the engine would read it; none when it is not one
// (unknown opcode, or the block ends inside it).
std::optional<Unit> DecodeCommand(std::span<const uint8_t> b, size_t at) {
    if (at + 2 > b.size()) return std::nullopt;
    const CommandInfo* info = FindCommand(uint16_t(b[at] | b[at + 1] << 8));
    if (!info) return std::nullopt;
    Unit unit;
    unit.offset = uint32_t(at);
    unit.info = info;
    size_t p = at + 2;
    for (OperandLayout layout : info->operands) {
        Piece piece;
        piece.layout = layout;
        bool inlineText = false;
        if (layout == OperandLayout::STR) {
            inlineText = true;
        } else if (layout == OperandLayout::TEXT) {
            inlineText = p < b.size() && b[p] >= 0x20 && b[p] <= 0xEA;
        } else if (layout == OperandLayout::MARK) {
            if (p >= b.size() || b[p] < 0x20 || b[p] == 0xFF) return std::nullopt;
            std::string_view rest(reinterpret_cast<const char*>(b.data()) + p, b.size() - p);
            std::optional<size_t> length = MarkLength(rest);
            if (!length) return std::nullopt;
            piece.isString = true;
            piece.bytes.assign(rest.substr(0, *length));
            p += *length;
            unit.pieces.push_back(std::move(piece));
            continue;
        }
        if (inlineText) {
            std::optional<std::string> text = ReadInline(b, p);
            if (!text) return std::nullopt;
            p += text->size() + 1;
            piece.isString = true;
            piece.bytes = std::move(*text);
        } else {
            if (p + 4 > b.size()) return std::nullopt;
            piece.word = ReadU32(b, p);
            p += 4;
        }
        unit.pieces.push_back(std::move(piece));
    }
    unit.length = uint32_t(p - at);
    return unit;
}

std::string Hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

std::string LabelName(uint32_t offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L_%04X", offset);
    return buf;
}

// An operand word as the assembler reads it back: numbers in decimal,
// variables as g/t/s, and words that are neither as raw hex.
std::string FormatWord(uint32_t word, bool mustBeVariable) {
    const char* prefix = nullptr;
    if (word >= 0x10000000 && word < 0x10010000) prefix = "g";
    if (word >= 0x10010000 && word < 0x10020000) prefix = "t";
    if (word >= 0x10020000 && word < 0x10030000) prefix = "s";
    if (prefix) return prefix + std::to_string(word & 0xFFFF);
    auto v = int32_t(word);
    if (mustBeVariable || v < -0x0FFFFFFF || v > 0x0FFFFFFF) return Hex(word, 8);
    return std::to_string(v);
}

// The name the assembler takes for this row: a name that occurs twice
// belongs to its first row, so the later opcode is written as a number.
std::string OpcodeName(const CommandInfo& info) {
    const CommandInfo* first = FindCommand(info.name);
    if (first && first->opcode == info.opcode) return std::string(info.name);
    return Hex(info.opcode, 4);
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
    if (word > 0x0FFFFFFF) return std::nullopt;
    return word;
}

void AddLine(std::string& out, const std::string& text, uint32_t offset,
             const DisassembleOptions& options) {
    out += "    ";
    out += text;
    if (options.offsets) {
        size_t width = text.size() + 4;
        out.append(width < 48 ? 48 - width : 1, ' ');
        out += "; " + Hex(offset, 4);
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
                line += Hex(block[units[i + n].offset], 2);
                ++n;
            } while (n < 16 && i + n < units.size() && !units[i + n].info &&
                     !labels.count(units[i + n].offset));
            AddLine(out, line, u.offset, options);
            i += n;
            continue;
        }
        std::string line = OpcodeName(*u.info);
        std::optional<uint32_t> target = TargetOffset(u);
        const TargetRule* rule = TargetOf(*u.info);
        for (size_t k = 0; k < u.pieces.size(); ++k) {
            const Piece& piece = u.pieces[k];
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
    if (labels.count(uint32_t(block.size()))) out += LabelName(uint32_t(block.size())) + ":\n";
    return out;
}
