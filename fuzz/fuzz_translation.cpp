// A translator's PO file applied to a script, as --translation applies a
// downloaded PO at start-up: any script block and any PO text give a
// translated archive or errors, never a crash. The input is a 4-byte
// little-endian length, that many bytes of the script block, then the PO.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "script/translated_archive.h"
#include "tools/lib/po_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const size_t n =
        size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    if (n > size - 4 || n > (1u << 16)) return 0;
    std::vector<std::vector<uint8_t>> stored{std::vector<uint8_t>(data + 4, data + 4 + n)};
    std::string_view po(reinterpret_cast<const char*>(data + 4 + n), size - 4 - n);
    std::vector<PoEntry> entries;
    std::string error;
    if (!ParsePo(po, entries, error)) return 0;
    for (int target : {936, 932}) {
        TranslatedArchive out = TranslateArchive(stored, entries, 936, target, nullptr);
        if (out.ok())
            fuzz::Check(out.entries.size() == stored.size(), "a rebuilt archive has every entry");
        const TranslationCounts& c = out.result.counts;
        fuzz::Check(c.translated + c.empty + c.fuzzy + c.refused == int(entries.size()),
                    "every PO entry is counted once");
    }
    return 0;
}
