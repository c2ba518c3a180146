/*
 * Turns the text a run leaves behind into lists a test can compare, reading line by line and
 * skipping what doesn't parse or match.
 */
#include "tests/support/demo_story.h"

#include <sstream>

std::vector<Shown> TextsOf(const GameFolder& game, const std::string& file) {
    std::vector<Shown> shown;
    std::istringstream hook(game.ReadFile(file));
    for (std::string line; std::getline(hook, line);)
        if (auto e = ParseEventLine(line)) shown.push_back({e->Num("t"), e->Str("text")});
    return shown;
}

// The match is on the line's start, up to and including " = ". For the key "lang" the value begins
// at 4 + 3 = 7.
std::vector<std::string> ValuesOf(const std::string& prefs, const std::string& key) {
    std::vector<std::string> values;
    std::istringstream in(prefs);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " = ", 0) == 0) values.push_back(line.substr(key.size() + 3));
    return values;
}

// Texts come first and sounds after them, each in logged order; the list is not sorted by time.
std::vector<Timed> Timeline(const GameFolder& game, const RunResult& r) {
    std::vector<Timed> all;
    std::istringstream in(game.ReadFile("texts.jsonl"));
    for (std::string line; std::getline(in, line);)
        if (auto e = ParseEventLine(line)) all.push_back({e->Num("t"), "text " + e->Str("text")});
    for (const LoggedEvent& e : r.events)
        if (e.ev() == "sound_start" || e.ev() == "sound_end")
            all.push_back({e.Num("t"), e.ev() + " " + std::to_string(e.Num("channel"))});
    return all;
}
