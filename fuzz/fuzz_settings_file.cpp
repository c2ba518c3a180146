// The settings-file parser: any text is read or refused; what is read writes
// back as a file that reads to the same tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/shared/settings_file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsKey root;
    std::string error;
    if (!ParseSettingsFile(text, root, error)) return 0;
    std::string written = FormatSettingsFile(root);
    SettingsKey again;
    fuzz::Check(ParseSettingsFile(written, again, error), "a written file parses");
    fuzz::Check(FormatSettingsFile(again) == written, "a written file reads back to the same tree");
    return 0;
}
