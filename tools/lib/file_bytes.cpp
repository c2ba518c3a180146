/*
 * Thin wrappers that pass whole-file reads and writes to the shared platform functions.
 */
#include "tools/lib/file_bytes.h"

#include "platform/shared/input_bytes.h"
#include "platform/shared/output_file.h"

// The reason for a failure is dropped here; callers that report it use the overload with an error
// string.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
    std::string error;
    return ReadInputBytes(path, error);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string& error) {
    return ReadInputBytes(path, error);
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    return WriteOutputFile(path, bytes, error);
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    return WriteOutputFile(path, bytes, error);
}
