#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The player's preferences file: readable text, one `[section]` a header and
// `key = value` lines below it; `#` or `;` at the start of a line is a comment.
// The `[defaults]` section holds what every game starts with; a section
// `[game ID]` (ID = the game's identity, app/game_identity.h) holds one game's
// own values; the last release named it `[game PATH]` (the .ini's path).
struct PreferenceSection {
    std::string name;                                         // "defaults" or "game demo-0123abcd"
    std::vector<std::pair<std::string, std::string>> values;  // in file order

    const std::string* Find(std::string_view key) const;
    void Set(std::string_view key, std::string_view value);
    // False when the key was not there.
    bool Erase(std::string_view key);
};

struct PreferencesDocument {
    std::vector<PreferenceSection> sections;

    const PreferenceSection* Find(std::string_view name) const;
    PreferenceSection& Section(std::string_view name);  // made when missing
};

// Keys are lower-case letters, digits and '-'; values are one line of UTF-8,
// trimmed. False with `error` naming the line when the text is not such a file.
bool ParsePreferences(std::string_view text, PreferencesDocument& out, std::string& error);
// The file for `doc`; values that cannot be one line are left out.
std::string FormatPreferences(const PreferencesDocument& doc);
// Whether a key or value can be written as is (Set refuses the others).
bool IsPreferenceKey(std::string_view key);
bool IsPreferenceValue(std::string_view value);
