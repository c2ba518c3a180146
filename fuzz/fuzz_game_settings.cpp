// The [vomarin] section of a game's .ini: any text gives settings and
// warnings, never a crash; every warning names a line of the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/game_settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    GameSettings s = ReadGameSettings(text, "game.ini");
    for (const std::string& w : s.warnings)
        fuzz::Check(w.rfind("game.ini:", 0) == 0, "a warning names the .ini's line");
    if (s.codepage) fuzz::Check(*s.codepage == 932 || *s.codepage == 936, "a known code page");
    if (s.textWrap) fuzz::Check(*s.textWrap == "off" || *s.textWrap == "word", "a known wrap");
    if (s.translation) fuzz::Check(!s.translation->empty(), "a translation names a file");
    return 0;
}
