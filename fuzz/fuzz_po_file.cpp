// The translators' PO files that scitext import reads: any text is read or
// refused; what is read writes back as a file that reads to the same entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/lib/po_file.h"

namespace {

bool Same(const std::vector<PoEntry>& a, const std::vector<PoEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].context != b[i].context || a[i].id != b[i].id || a[i].str != b[i].str ||
            a[i].fuzzy != b[i].fuzzy || a[i].comments != b[i].comments ||
            a[i].references != b[i].references || a[i].flags != b[i].flags)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<PoEntry> entries;
    std::string error;
    if (!ParsePo(text, entries, error)) return 0;
    std::string written = WritePo(entries, "fuzz");
    std::vector<PoEntry> again;
    fuzz::Check(ParsePo(written, again, error), "a written PO file parses");
    fuzz::Check(Same(entries, again), "a written PO file reads back to the same entries");
    return 0;
}
