#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whole-file reads and writes for the converters; a write goes to a temporary
// name first so a failed run never leaves half an output behind.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
