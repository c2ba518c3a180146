#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Whole-file reads and writes for the tools, by the rules every program
// follows (platform/shared/input_bytes.h, platform/shared/output_file.h): "-"
// is standard input or output; a write replaces a regular file atomically,
// writes through a link to its target and writes a device or FIFO in place.
// The forms with `error` say why ("cannot write out/x.bin: ...").
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
