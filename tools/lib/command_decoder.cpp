/*
 * Reads one stored command back into its operands, and formats words and opcodes in the notation
 * the assembler accepts. DecodeCommand walks the operand layouts of the opcode's table entry with
 * p as the read position; an unknown opcode or an operand cut off by the end of the block gives
 * none, not a partial command.
 */
#include "tools/lib/command_decoder.h"

#include <cstdio>
#include <string_view>

#include "tools/lib/script_text.h"

namespace {

// The NUL-terminated text at `at`, without its NUL; none when the block ends first.
std::optional<std::string> ReadInline(std::span<const uint8_t> b, size_t at) {
    for (size_t end = at; end < b.size(); ++end)
        if (b[end] == 0) return std::string(b.begin() + long(at), b.begin() + long(end));
    return std::nullopt;
}

}  // namespace

// Little-endian, with no bounds check: the caller must make sure that four bytes are there, as
// DecodeCommand does.
uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

std::optional<DecodedCommand> DecodeCommand(std::span<const uint8_t> b, size_t at) {
    if (at + 2 > b.size()) return std::nullopt;
    const CommandInfo* info = FindCommand(uint16_t(b[at] | b[at + 1] << 8));
    if (!info) return std::nullopt;
    DecodedCommand command;
    command.offset = uint32_t(at);
    command.info = info;
    size_t p = at + 2;
    for (OperandLayout kind : info->operands) {
        // The branches go by the stored form, while the piece keeps the exact kind from the table.
        const OperandLayout layout = StoredAs(kind);
        DecodedPiece piece;
        piece.layout = kind;
        piece.at = uint32_t(p);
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
            command.pieces.push_back(std::move(piece));
            // A mark has no NUL to step over, so it skips the text and word handling below.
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
        command.pieces.push_back(std::move(piece));
    }
    // Includes the opcode: a word followed by the inline text "ab" gives 2 + 4 + 3 = 9.
    command.length = uint32_t(p - at);
    return command;
}

std::string HexNumber(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// 0x10010005 gives t5. Other words are signed decimals when small, so 0xFFFFFFFF gives -1; where a
// variable is required it stays 0xFFFFFFFF, since the assembler accepts a raw word there only in
// hex.
std::string FormatWord(uint32_t word, bool mustBeVariable) {
    const char* prefix = nullptr;
    if (word >= 0x10000000 && word < 0x10010000) prefix = "g";
    if (word >= 0x10010000 && word < 0x10020000) prefix = "t";
    if (word >= 0x10020000 && word < 0x10030000) prefix = "s";
    if (prefix) return prefix + std::to_string(word & 0xFFFF);
    auto v = int32_t(word);
    if (mustBeVariable || v < -0x0FFFFFFF || v > 0x0FFFFFFF) return HexNumber(word, 8);
    return std::to_string(v);
}

// If opcodes share a name, only the one FindCommand returns for it is written by name. The others
// are written as numbers, or assembling the text would give a different opcode.
std::string OpcodeName(const CommandInfo& info) {
    const CommandInfo* first = FindCommand(info.name);
    if (first && first->opcode == info.opcode) return std::string(info.name);
    return HexNumber(info.opcode, 4);
}
