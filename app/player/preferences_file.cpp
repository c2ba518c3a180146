/*
 * Reads and writes the preferences text: [section] headers, key = value lines, and comments that
 * start with '#' or ';'. ParsePreferences goes line by line into a document and stops at the first
 * line it cannot accept, with its number in the error; FormatPreferences turns a document back
 * into text. Both use the same checks on names, keys and values, so what is written can be read
 * again. Sections and values keep their order, but comments are not stored and a rewrite loses
 * them.
 */
#include "app/player/preferences_file.h"

#include <algorithm>

namespace {

constexpr std::string_view kBlanks = " \t";

// Returns a view into the same text, empty when there is nothing but blanks.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// A section's name is one line without brackets' ends, trimmed.
bool IsSectionName(std::string_view name) {
    // Names are trimmed when read, so one with outer blanks would come back as a different name.
    if (name.empty() || Trim(name) != name) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\n' || c == '\r' || c == '\0' || c == ']'; });
}

}  // namespace

bool IsPreferenceKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool IsPreferenceValue(std::string_view value) {
    // Outer blanks would be lost on reading, so they are refused. An empty value is fine, and so
    // are '=' and '#' inside one.
    if (Trim(value) != value || value.size() > 4096) return false;
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

// The pointer holds until the section's values change.
const std::string* PreferenceSection::Find(std::string_view key) const {
    for (const auto& [k, v] : values)
        if (k == key) return &v;
    return nullptr;
}

void PreferenceSection::Set(std::string_view key, std::string_view value) {
    if (!IsPreferenceKey(key) || !IsPreferenceValue(value)) return;
    for (auto& [k, v] : values) {
        if (k == key) {
            // Replaced in place, so the key keeps its position; of a key given twice in one
            // section, the later value wins.
            v = value;
            return;
        }
    }
    values.emplace_back(std::string(key), std::string(value));
}

bool PreferenceSection::Erase(std::string_view key) {
    return std::erase_if(values, [&](const auto& kv) { return kv.first == key; }) > 0;
}

const PreferenceSection* PreferencesDocument::Find(std::string_view name) const {
    for (const PreferenceSection& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

// Adds the section at the end when there is none. The reference can become invalid when another
// section is added, because the vector may move its elements.
PreferenceSection& PreferencesDocument::Section(std::string_view name) {
    for (PreferenceSection& s : sections)
        if (s.name == name) return s;
    sections.push_back({std::string(name), {}});
    return sections.back();
}

bool ParsePreferences(std::string_view text, PreferencesDocument& out, std::string& error) {
    out.sections.clear();
    PreferenceSection* current = nullptr;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Accepts lines that end in CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) {
            error = "line " + std::to_string(lineNo) + ": a NUL byte";
            return false;
        }
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            std::string_view name =
                line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : std::string_view();
            if (!IsSectionName(name) || out.Find(name)) {
                error = "line " + std::to_string(lineNo) +
                        (name.empty() || !IsSectionName(name)
                             ? ": not a [section] header"
                             : ": a second [" + std::string(name) + "]");
                return false;
            }
            // Adding a section may move the earlier ones, so the pointer is taken afresh here and
            // no older one is used afterwards.
            current = &out.Section(name);
            continue;
        }
        // The first '=' divides the line: "a = b=c" is key "a" with value "b=c".
        size_t eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
        if (eq == std::string_view::npos || !IsPreferenceKey(key)) {
            error = "line " + std::to_string(lineNo) + ": not a key = value line";
            return false;
        }
        std::string_view value = Trim(line.substr(eq + 1));
        // There is no implied section, so a value above the first header is an error.
        if (!current) {
            error = "line " + std::to_string(lineNo) + ": a value before any [section]";
            return false;
        }
        if (!IsPreferenceValue(value)) {
            error = "line " + std::to_string(lineNo) + ": the value is too long";
            return false;
        }
        current->Set(key, value);
    }
    return true;
}

std::string FormatPreferences(const PreferencesDocument& doc) {
    std::string text =
        "# Vomarin player preferences. [defaults] applies to every game; a [game ID]\n"
        "# section (ID = the game's identity, as its data folder is named) overrides it\n"
        "# for that game.\n";
    for (const PreferenceSection& s : doc.sections) {
        // An unfit name skips the whole section with its values, and an unfit pair is skipped
        // alone; written out, either could make the whole file unreadable to ParsePreferences.
        if (!IsSectionName(s.name)) continue;
        text += "\n[" + s.name + "]\n";
        for (const auto& [k, v] : s.values)
            if (IsPreferenceKey(k) && IsPreferenceValue(v)) text += k + " = " + v + "\n";
    }
    return text;
}
