#pragma once
// Vomarin's own settings for one game, in its .ini: the original program reads
// only the .ini's first line (the script archive), so a [vomarin] section after
// it holds `key = value` lines that only this engine reads:
//   translation = NAME.po   a PO file in the game folder, as --translation
//   text-wrap = off|word    as --text-wrap
//   codepage = 932|936      as --codepage
// The command line wins over them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GameSettings {
    std::optional<std::string> translation;
    std::optional<std::string> textWrap;
    std::optional<int> codepage;
    // One line each for an unknown key or a value the key does not take,
    // naming the .ini's line ("demo.ini:3: ...").
    std::vector<std::string> warnings;
};

// `ini` is the whole .ini file; `iniName` names it in the warnings.
GameSettings ReadGameSettings(std::string_view ini, const std::string& iniName);
