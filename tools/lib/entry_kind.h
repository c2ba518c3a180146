#pragma once
// What an archive entry holds, told from its bytes alone: the engine's
// entries carry no names and no types, so the tools look at what each loader
// would accept.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class EntryKind {
    Packed,  // TPW data (the engine unpacks it when it loads a script, data or image entry)
    Image,   // a BMP picture the image loader accepts, with or without its mask plane
    Sound,   // a PCM sound entry the sound loader accepts, its samples filling the entry
    Script,  // bytes that run as commands from the start
    Data,    // anything else
};

EntryKind KindOfEntry(std::span<const uint8_t> bytes);
// The extension `sciarc extract --by-kind` gives it: .tpw .bmp .snd .sci .bin
const char* ExtensionOf(EntryKind kind);
// "a packed entry (TPW data)", "an image entry", ...
const char* DescribeKind(EntryKind kind);
// What to do with it instead, for the refusal line: "sciimg -d converts it".
const char* ToolFor(EntryKind kind);

// For the refusal lines: what the entry is ("a packed entry (TPW data)
// holding an image entry") and what to do with it instead.
std::string DescribeEntry(std::span<const uint8_t> bytes);
std::string AdviceFor(std::span<const uint8_t> bytes);
