#include "tests/support/demo_story.h"

#include <sstream>

std::vector<Shown> TextsOf(const GameFolder& game, const std::string& file) {
    std::vector<Shown> shown;
    std::istringstream hook(game.ReadFile(file));
    for (std::string line; std::getline(hook, line);)
        if (auto e = ParseEventLine(line)) shown.push_back({e->Num("t"), e->Str("text")});
    return shown;
}

std::vector<std::string> ValuesOf(const std::string& prefs, const std::string& key) {
    std::vector<std::string> values;
    std::istringstream in(prefs);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " = ", 0) == 0) values.push_back(line.substr(key.size() + 3));
    return values;
}
