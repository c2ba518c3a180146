#pragma once
// The script disassembler: the bytes of one data block back into the text
// form of tools/sciasm.md. Assembling the text gives the same bytes again,
// for any block at all: what does not decode as a command becomes .byte lines.
#include <cstdint>
#include <span>
#include <string>

struct DisassembleOptions {
    // Code page the block's texts are in (936 GBK or 932 Shift-JIS).
    int codepage = 936;
    // Ends every line with a "; 0x0012" comment giving its offset.
    bool offsets = false;
};

std::string Disassemble(std::span<const uint8_t> block, const DisassembleOptions& options = {});
