#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The archive format: n + 1 u32 offsets (offset[0] = 4 * (n + 1)), then the
// n entries one after another; the last offset is the end of the last entry.
// None when the entries do not fit the 32-bit offsets.
std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<std::vector<uint8_t>>& entries);

// Builds and writes the archive; false with a message in `error` on failure.
bool WriteArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& entries,
                  std::string& error);
