// The settings-file parser: any text (up to 1 MB, so keys nested thousands
// deep are tried) is read or refused; what is read writes back as a file that
// reads to the same tree and is never much larger than what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "sys/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsKey root;
    std::string error;
    if (!ParseSettingsFile(text, root, error)) return 0;
    std::string written = FormatSettingsFile(root);
    // However the keys nest, the file written is a small multiple of the file read.
    static const size_t header = FormatSettingsFile(SettingsKey{}).size();
    fuzz::Check(written.size() <= header + 3 * size + 2, "the written file stays small");
    SettingsKey again;
    fuzz::Check(ParseSettingsFile(written, again, error), "a written file parses");
    fuzz::Check(FormatSettingsFile(again) == written, "a written file reads back to the same tree");
    return 0;
}
