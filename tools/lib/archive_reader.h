#pragma once
// An archive file read whole: its entries' bytes as stored, in order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// None with `error` set when the file cannot be read, is not an archive, or
// an entry lies outside it.
std::optional<std::vector<std::vector<uint8_t>>> ReadArchiveEntries(const std::string& path,
                                                                    std::string& error);

// The same from a file already open (`name` names it in `error`).
class ReadableFile;
std::optional<std::vector<std::vector<uint8_t>>> ReadArchiveEntries(
    std::unique_ptr<ReadableFile> file, const std::string& name, std::string& error);

// True for TPW data ("TPW" and a method byte), which the engine unpacks when
// it loads a script, data or image entry.
bool IsTpwData(const std::vector<uint8_t>& bytes);

// The bytes the engine loads for an entry into a block: TPW data unpacked,
// anything else (and TPW data it cannot unpack) as it is.
std::vector<uint8_t> LoadedEntry(const std::vector<uint8_t>& stored);
