// The archive reader: the offset table and every entry load, with the TPW
// unpacking the loads run; and the tools' test of a whole file for an archive
// (foreign_file.h), which must never call a file an archive the reader refuses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/shared/host_files.h"
#include "tools/lib/foreign_file.h"
#include "vm/archive.h"

namespace {

constexpr uint32_t kLargestUnpacked = 64 * 1024;

// S of a packed TPW entry, 0 for anything else.
uint32_t PackedSize(const std::vector<uint8_t>& raw) {
    if (raw.size() < 8 || raw[0] != 'T' || raw[1] != 'P' || raw[2] != 'W' || raw[3] == 0) return 0;
    return uint32_t(raw[4]) | uint32_t(raw[5]) << 8 | uint32_t(raw[6]) << 16 |
           uint32_t(raw[7]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Archives of a few entries reach every path of the table and the reads.
    if (size > kLargestUnpacked) return 0;
    const auto path = fuzz::Scratch().Path() / "data.arc";
    fuzz::WriteBytes(path, {data, size});
    const std::optional<std::string> foreign = DescribeForeignFile({data, size});
    const bool toolsSayArchive = foreign && foreign->rfind("an archive", 0) == 0;
    Archive archive;
    if (!archive.Open(OpenFileForReading(path.string()))) {
        fuzz::Check(!toolsSayArchive, "what the tools call an archive opens as one");
        return 0;
    }
    fuzz::Check(archive.Offset(archive.OffsetCount()) == 0, "offset past the table is 0");
    fuzz::Check(archive.OffsetCount() <= Archive::kMostOffsets,
                "no more offsets than 16-bit entry numbers reach");
    // Scripts name entries by a 16-bit number; the first few and one past the end are enough.
    uint32_t count = archive.OffsetCount();
    for (uint32_t i = 0; i < count + 1 && i < 64; ++i) {
        int64_t expected = archive.EntrySize(i);
        std::vector<uint8_t> raw;
        bool read = archive.ReadEntry(i, raw);
        if (read)
            fuzz::Check(int64_t(raw.size()) == expected,
                        "an entry reads as many bytes as its size");
        if (expected <= 0) fuzz::Check(!read, "an empty or negative entry does not read");
        // A packed entry of a few bytes may claim megabytes; unpacking is the
        // TPW target's job, so only small ones are unpacked here.
        if (read && PackedSize(raw) > kLargestUnpacked) continue;
        std::unique_ptr<PackedBlock> block = archive.LoadEntry(i);
        fuzz::Check((block != nullptr) == read, "LoadEntry succeeds exactly when the entry reads");
        bool tpw = raw.size() >= 4 && raw[0] == 'T' && raw[1] == 'P' && raw[2] == 'W';
        if (block && !tpw) fuzz::Check(block->bytes == raw, "a raw entry loads unchanged");
    }
    archive.LoadEntry(0xFFFF);
    return 0;
}
