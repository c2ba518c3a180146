#pragma once
// What the end-to-end tests over the demo share: the input that reaches its
// story, and readers of what a run leaves behind (its text hook, its
// preferences).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

// The demo's title clicked and the name typed: the story begins.
// Inline, so the test tables built from it at start-up see it made first.
inline const std::string kToTheStory = R"(box 6
1000 move 320 242
1200 lbutton
1500 key 27
1700 text 小明
2000 key 13
)";

// One line the text hook wrote: when, and the text.
struct Shown {
    int64_t t;
    std::string text;
};

// The texts of the text hook file `file` in the game's folder, in order.
std::vector<Shown> TextsOf(const GameFolder& game, const std::string& file);

// One thing the game did: when, and what ("text ...", "sound_start N").
struct Timed {
    int64_t t;
    std::string what;
};

// What the game did in a run: every text it drew (its text hook file
// texts.jsonl) and every sound that started or ended.
std::vector<Timed> Timeline(const GameFolder& game, const RunResult& r);

// The values of `key` in the preferences text (one per section that has it).
std::vector<std::string> ValuesOf(const std::string& prefs, const std::string& key);
