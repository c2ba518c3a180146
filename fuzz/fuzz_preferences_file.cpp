// The preferences-file parser: any text is read or refused; what is read
// writes back as a file that reads to the same values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/player/preferences_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    PreferencesDocument doc;
    std::string error;
    if (!ParsePreferences(text, doc, error)) return 0;
    std::string written = FormatPreferences(doc);
    PreferencesDocument again;
    fuzz::Check(ParsePreferences(written, again, error), "a written file parses");
    fuzz::Check(FormatPreferences(again) == written, "a written file reads back the same");
    return 0;
}
