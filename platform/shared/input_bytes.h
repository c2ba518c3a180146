#pragma once
// The whole of one input the user named: "-" is standard input; any other name
// is opened as it is (links followed, a FIFO or device read to its end).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The largest input read whole: an archive's own limit (its offsets are 32-bit).
inline constexpr uint64_t kMostInputBytes = uint64_t(1) << 32;

// The bytes, or none with `error` ("cannot read PATH: why", "PATH is a
// folder", "PATH is larger than ... bytes").
std::optional<std::vector<uint8_t>> ReadInputBytes(const std::string& path, std::string& error,
                                                   uint64_t limit = kMostInputBytes);
