#pragma once
// The script assembler: the readable text form of tools/sciasm.md into the
// bytes of one data block, built on the engine's own command table.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct AssembleOptions {
    // Code page the game's texts are stored in (936 GBK or 932 Shift-JIS).
    int codepage = 936;
    // Named in every error message.
    std::string fileName = "<input>";
    // Labels of the other entries of a project, by entry name: `entry3:L_0010`
    // is label L_0010 of entry3. Null outside a project, where such a
    // reference is an error.
    const std::map<std::string, std::map<std::string, uint32_t>, std::less<>>* externals = nullptr;
    // A project's first pass, which only collects every entry's labels:
    // cross-entry references count as 0 (no size depends on a value).
    bool externalsUnknown = false;
};

// A source line that emits bytes, and the offset of its first byte.
struct SourceLine {
    int line = 0;
    uint32_t offset = 0;
    bool command = false;  // a command (not a data directive)
};

struct AssembleResult {
    std::vector<uint8_t> bytes;
    // Every line that emits bytes, in source order (a debugger's line map).
    std::vector<SourceLine> lines;
    // "file:line: what is wrong", one per fault, in source order.
    std::vector<std::string> errors;
    // Every label of the source with its offset.
    std::map<std::string, uint32_t> labels;
    bool ok() const { return errors.empty(); }
};

AssembleResult Assemble(std::string_view source, const AssembleOptions& options = {});

// For tests that build their scripts from source: the bytes, or the errors on
// standard error and an abort, so a typo in a test script cannot pass unnoticed.
std::vector<uint8_t> AssembleOrDie(std::string_view source, int codepage = 936);
