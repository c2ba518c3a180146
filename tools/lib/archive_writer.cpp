/*
 * Lays the entries out as one archive image in memory, then hands it to WriteFileBytes; an image
 * too large for its offsets is refused before any file is touched.
 */
#include "tools/lib/archive_writer.h"

#include "tools/lib/file_bytes.h"

std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<std::vector<uint8_t>>& entries) {
    // Entry data begins right after the table, so two entries of 3 and 5 bytes give the offsets
    // 12, 15 and 20.
    uint64_t end = 4 * (uint64_t(entries.size()) + 1);
    std::vector<uint32_t> offsets;
    offsets.reserve(entries.size() + 1);
    for (const auto& e : entries) {
        if (end > UINT32_MAX) return std::nullopt;
        offsets.push_back(uint32_t(end));
        end += e.size();
    }
    // The loop tests each start before narrowing it; the end of the last entry needs the same
    // test.
    if (end > UINT32_MAX) return std::nullopt;
    offsets.push_back(uint32_t(end));

    std::vector<uint8_t> out;
    out.reserve(size_t(end));
    for (uint32_t v : offsets)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

bool WriteArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& entries,
                  std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = BuildArchive(entries);
    if (!bytes) {
        error = "the entries are larger than an archive can hold (4 GiB)";
        return false;
    }
    // Written under a temporary name and renamed, so a failed write never
    // leaves a half archive where a game would load it.
    return WriteFileBytes(path, *bytes, error);
}
