/*
 * Turns the text of a game's .ini into settings in one pass over its lines. A section header
 * switches reading on or off, and a line inside the section either fills its optional or adds a
 * warning. Reading never stops at a bad line: it costs only itself, and a setting that no good
 * line gives stays unset.
 */
#include "app/game_settings.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Lines are cut at '\n', so in a file with CRLF line ends each value would otherwise keep a
    // '\r' and match nothing.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only; other bytes must be equal as they stand.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

GameSettings ReadGameSettings(std::string_view ini, const std::string& iniName) {
    GameSettings settings;
    bool inSection = false;
    int lineNo = 0;
    while (!ini.empty()) {
        size_t end = ini.find('\n');
        std::string_view line = ini.substr(0, end);
        // A last line without '\n' needs its own case: npos + 1 wraps to 0, and the same text
        // would be read again without end.
        ini = end == std::string_view::npos ? std::string_view{} : ini.substr(end + 1);
        // The first line is the script archive's name, whatever it holds.
        if (++lineNo == 1) continue;
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const std::string where = iniName + ":" + std::to_string(lineNo) + ": ";
        if (line[0] == '[') {
            // The whole trimmed line must match, and any other header ends the section until the
            // next [vomarin].
            inSection = SameIgnoringCase(line, "[vomarin]");
            continue;
        }
        if (!inSection) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            settings.warnings.push_back(where + "a [vomarin] line is \"key = value\": ignored");
            continue;
        }
        // Split at the first '=' only: "translation = a=b.po" gives "a=b.po".
        std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (SameIgnoringCase(key, "translation")) {
            if (value.empty())
                settings.warnings.push_back(where + "translation names no file: ignored");
            else
                settings.translation = std::string(value);
        } else if (SameIgnoringCase(key, "text-wrap")) {
            if (value == "off" || value == "word")
                settings.textWrap = std::string(value);
            else
                settings.warnings.push_back(where + "text-wrap is off or word, not \"" +
                                            std::string(value) + "\": ignored");
        } else if (SameIgnoringCase(key, "codepage")) {
            // Compared as text, so "0932" is refused. A good value given twice replaces the
            // earlier one; a bad one leaves it.
            if (value == "932" || value == "936")
                settings.codepage = value == "932" ? 932 : 936;
            else
                settings.warnings.push_back(where + "codepage is 932 or 936, not \"" +
                                            std::string(value) + "\": ignored");
        } else {
            settings.warnings.push_back(where + "unknown key \"" + std::string(key) +
                                        "\" in [vomarin] (translation, text-wrap, codepage): "
                                        "ignored");
        }
    }
    return settings;
}
