// The seen-messages file of a game's data folder: any text parses (lines that
// are not keys are skipped), and what it keeps writes back to itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/player/seen_messages.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SeenMessages seen;
    seen.Parse(text);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    fuzz::Check(seen.Size() <= lines, "at most one message per line");
    std::string written = seen.Serialize();
    SeenMessages again;
    again.Parse(written);
    fuzz::Check(again.Size() == seen.Size(), "a written set reads back whole");
    fuzz::Check(again.Serialize() == written, "a written set writes back the same");
    return 0;
}
