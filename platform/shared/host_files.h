#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/shared/confined_files.h"

// The shared rules behind ResolveName, usable by every backend. `codepage` is
// the game's (names with bytes above 0x7F are converted to UTF-8 first); 0
// keeps the bytes as they are.
std::optional<std::string> ResolveGameName(std::string_view baseDirectory, std::string_view name,
                                           int codepage = 0);
// True for a name that ResolveGameName refuses because it would leave the
// folder: absolute ("/x", "\\x", "C:x") or with a ".." component.
bool NameLeavesFolder(std::string_view name);
// The atomic write itself (temporary file, fsync, rename). False on any failure;
// the old file is then untouched.
bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes);
// Opens a regular file for reading (never waiting on a pipe or a device);
// null when it cannot.
std::unique_ptr<ReadableFile> OpenFileForReading(const std::string& path);
// The open regular file `fd` as a ReadableFile; null when it is not one.
std::unique_ptr<ReadableFile> ReadableFileOf(UniqueFd fd);
