// The archive reader: the offset table and every entry load, with the TPW
// unpacking the loads run.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "vm/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzz::Scratch().Path() / "data.arc";
    fuzz::WriteBytes(path, {data, size});
    Archive archive;
    if (!archive.Open(path.string())) return 0;
    fuzz::Check(archive.Offset(archive.OffsetCount()) == 0, "offset past the table is 0");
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
        std::unique_ptr<PackedBlock> block = archive.LoadEntry(i);
        fuzz::Check((block != nullptr) == read, "LoadEntry succeeds exactly when the entry reads");
    }
    archive.LoadEntry(0xFFFF);
    return 0;
}
