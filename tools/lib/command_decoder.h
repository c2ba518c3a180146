#pragma once
// One command read from a block's bytes exactly as the engine reads it, and
// the source spellings of its parts. The single-file disassembler, the
// whole-archive flow analysis and the project writer all decode through this.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vm/command_table.h"

struct DecodedPiece {
    OperandLayout layout;
    bool isString = false;  // inline text (STR, TEXT written inline, MARK)
    uint32_t word = 0;      // the operand word when not a string
    std::string bytes;      // the string's bytes, without its NUL
    uint32_t at = 0;        // offset of the operand's first byte in the block
};

struct DecodedCommand {
    uint32_t offset = 0;
    uint32_t length = 0;
    const CommandInfo* info = nullptr;
    std::vector<DecodedPiece> pieces;
};

// The command at `at`; none when it is not one (an opcode outside the table,
// or the block ends inside it).
std::optional<DecodedCommand> DecodeCommand(std::span<const uint8_t> block, size_t at);

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at);
// "0x" and at least `digits` upper-case hex digits.
std::string HexNumber(uint32_t value, int digits);
// An operand word as the assembler reads it back: numbers in decimal,
// variables as g/t/s, and words that are neither (or anything in a var
// position) as raw hex.
std::string FormatWord(uint32_t word, bool mustBeVariable);
// The name the assembler takes for this row: a name that occurs twice
// belongs to its first row, so the later opcode is written as a number.
std::string OpcodeName(const CommandInfo& info);
