#pragma once
// The script assembler: the readable text form of tools/sciasm.md into the
// bytes of one data block, built on the engine's own command table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct AssembleOptions {
    // Code page the game's texts are stored in (936 GBK or 932 Shift-JIS).
    int codepage = 936;
    // Named in every error message.
    std::string fileName = "<input>";
};

struct AssembleResult {
    std::vector<uint8_t> bytes;
    // "file:line: what is wrong", one per fault, in source order.
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

AssembleResult Assemble(std::string_view source, const AssembleOptions& options = {});

// For tests that build their scripts from source: the bytes, or the errors on
// standard error and an abort, so a typo in a test script cannot pass unnoticed.
std::vector<uint8_t> AssembleOrDie(std::string_view source, int codepage = 936);
