/*
 * Reads all entries of an archive as they are stored, and recognises and unpacks those that hold
 * TPW data.
 */
#include "tools/lib/archive_reader.h"

#include "platform/shared/host_files.h"
#include "vm/archive.h"
#include "vm/tpw.h"

std::optional<std::vector<std::vector<uint8_t>>> ReadArchiveEntries(
    std::unique_ptr<ReadableFile> file, const std::string& name, std::string& error) {
    Archive archive;
    if (!archive.Open(std::move(file))) {
        error = name + " cannot be read or is not an archive";
        return std::nullopt;
    }
    std::vector<std::vector<uint8_t>> entries;
    // Each entry lies between two neighbouring offsets, so 5 offsets make 4 entries. The test
    // keeps 0 offsets from wrapping to a huge unsigned count.
    const uint32_t count = archive.OffsetCount() < 2 ? 0 : archive.OffsetCount() - 1;
    for (uint32_t i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes;
        // An empty entry is not read but still added, so later entries keep their index.
        if (archive.EntrySize(i) != 0 && !archive.ReadEntry(i, bytes)) {
            error = name + ": entry " + std::to_string(i) + " lies outside the file";
            return std::nullopt;
        }
        entries.push_back(std::move(bytes));
    }
    return entries;
}

std::optional<std::vector<std::vector<uint8_t>>> ReadArchiveEntries(const std::string& path,
                                                                    std::string& error) {
    return ReadArchiveEntries(OpenFileForReading(path), path, error);
}

// Asks for four bytes though it compares three, because AssembleProject reads the fourth.
bool IsTpwData(const std::vector<uint8_t>& b) {
    return b.size() >= 4 && b[0] == 'T' && b[1] == 'P' && b[2] == 'W';
}

// Data that fails to unpack comes back as stored, with no sign of the failure.
std::vector<uint8_t> LoadedEntry(const std::vector<uint8_t>& stored) {
    if (!IsTpwData(stored)) return stored;
    std::optional<std::vector<uint8_t>> unpacked = UnpackTpw(stored);
    return unpacked ? std::move(*unpacked) : stored;
}
