// The record of a game in its data folder (game.txt): any text parses, and
// what it gives writes back to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/player/game_data.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameRecord r;
    const bool named = ParseGameRecord(text, r);
    fuzz::Check(named == !r.iniPath.empty(), "a record names its .ini");
    fuzz::Check(r.lastPlayed >= 0, "no time before 1970");
    const std::string written = FormatGameRecord(r);
    GameRecord again;
    ParseGameRecord(written, again);
    fuzz::Check(FormatGameRecord(again) == written, "a written record reads back the same");
    return 0;
}
