/*
 * Keeps one game's view of the preferences file in memory: Load reads and parses it, the getters
 * look in the game's section and then in the defaults, the setters change the document, and Save
 * writes it back. Two flags steer Save: changed_ says there is something to write, and writable_
 * is set only after the file was read and parsed, so a file that could not be understood is not
 * replaced. The setters do not write to disk, so their changes last only if Save follows.
 */
#include "app/player/preferences.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <span>

#include "platform/shared/player_files.h"
#include "platform/shared/settings_file.h"
#include "platform/shared/utf8_file.h"

namespace {

constexpr std::string_view kDefaults = "defaults";
// 1 MiB, the limit handed to ReadPlayerText.
constexpr size_t kLargestFile = 1 << 20;

// The whole text has to be a number: "12px", an empty text and a value too big for long give none.
// from_chars does not take a leading '+', so it is removed first.
std::optional<long> ParseLong(std::string_view s) {
    long v = 0;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// The file's text; none (`why`) when it exists but cannot be read whole.
std::optional<std::string> ReadText(const std::string& path, std::string& why) {
    std::string text;
    switch (ReadPlayerText(path, kLargestFile, text, why)) {
        case PlayerRead::Read:
            return text;
        case PlayerRead::Missing:
            // A missing file reads as empty text, which parses without error, so Load makes it
            // writable and Save can create it.
            return std::string();
        case PlayerRead::Refused:
            break;
    }
    return std::nullopt;
}

}  // namespace

// Falls back from the given folder to the default one, then to the current one; "cfg" and "cfg/"
// both give "cfg/preferences.ini".
std::string PreferencesPath(const std::string& configDir) {
    std::string folder = configDir.empty() ? DefaultSettingsFolder() : configDir;
    if (folder.empty()) folder = ".";
    if (folder.back() != '/') folder += '/';
    return folder + "preferences.ini";
}

std::string GameSectionName(std::string_view iniPath) {
    std::error_code ec;
    // The path is normalised as text, so "a/../b/x.ini" and "b/x.ini" get the same section, while
    // a symbolic link and its target keep different ones.
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(iniPath), ec);
    return "game " + (ec ? std::string(iniPath) : p.lexically_normal().string());
}

std::string GameIdSectionName(std::string_view gameId) {
    std::string name = "game ";
    // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
    // replaced too. "a]b" becomes "game a_b".
    for (char c : gameId) name += (c == ']' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return name;
}

Preferences Preferences::Load(std::string path, std::string_view gameId, std::string_view iniPath,
                              std::string& warning) {
    Preferences p;
    p.path_ = std::move(path);
    p.gameSection_ = gameId.empty() ? GameSectionName(iniPath) : GameIdSectionName(gameId);
    std::string why;
    std::optional<std::string> text = ReadText(p.path_, why);
    std::string error;
    if (!text) {
        warning =
            "cannot read the preferences file " + p.path_ + " (" + why + "); it is left as it is";
    } else if (!ParsePreferences(*text, p.doc_, error)) {
        warning =
            "the preferences file " + p.path_ + " is not used (" + error + "); it is left as it is";
        // Parsing may have stored some sections before it met the bad line; they are dropped so
        // that no half-read file is used.
        p.doc_ = {};
    } else {
        p.writable_ = true;
        if (!gameId.empty()) p.MoveOldSection(GameSectionName(iniPath));
    }
    return p;
}

void Preferences::MoveOldSection(const std::string& oldName) {
    // Renaming while the game already has a section would give two of one name, which
    // ParsePreferences refuses at the next start.
    if (oldName == gameSection_ || doc_.Find(gameSection_)) return;
    for (PreferenceSection& s : doc_.sections) {
        if (s.name != oldName) continue;
        // Renamed where it stands: its values and their order are kept.
        s.name = gameSection_;
        changed_ = migrated_ = true;
        return;
    }
}

std::optional<std::string> Preferences::Get(std::string_view key) const {
    // The first section that has the key decides, even if its value is unusable: with "volume =
    // loud" in the game's section, GetInt gives none and does not go on to the defaults.
    for (std::string_view section : {std::string_view(gameSection_), kDefaults}) {
        if (const PreferenceSection* s = doc_.Find(section))
            if (const std::string* v = s->Find(key)) return *v;
    }
    return std::nullopt;
}

std::optional<long> Preferences::GetInt(std::string_view key, long min, long max) const {
    std::optional<std::string> v = Get(key);
    std::optional<long> n = v ? ParseLong(*v) : std::nullopt;
    // Both ends are allowed, and a number outside is refused, not clamped: 17 for a range of 1 to
    // 16 gives none.
    if (!n || *n < min || *n > max) return std::nullopt;
    return n;
}

std::optional<bool> Preferences::GetBool(std::string_view key) const {
    std::optional<std::string> v = Get(key);
    if (!v) return std::nullopt;
    // The comparison is exact, so "Yes" is neither true nor false and gives none.
    for (std::string_view yes : {"yes", "on", "true", "1"})
        if (*v == yes) return true;
    for (std::string_view no : {"no", "off", "false", "0"})
        if (*v == no) return false;
    return std::nullopt;
}

std::optional<std::string> Preferences::GetChoice(
    std::string_view key, std::initializer_list<std::string_view> choices) const {
    std::optional<std::string> v = Get(key);
    if (!v) return std::nullopt;
    for (std::string_view c : choices)
        if (*v == c) return v;
    return std::nullopt;
}

std::optional<std::pair<long, long>> Preferences::GetPair(std::string_view key,
                                                          char separator) const {
    std::optional<std::string> v = Get(key);
    if (!v) return std::nullopt;
    // Splits at the first separator: "1280x960" gives 1280 and 960, while "1280x" gives none
    // because its second half is empty.
    size_t at = v->find(separator);
    if (at == std::string::npos) return std::nullopt;
    std::optional<long> a = ParseLong(std::string_view(*v).substr(0, at));
    std::optional<long> b = ParseLong(std::string_view(*v).substr(at + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

void Preferences::Set(std::string_view key, std::string_view value) {
    // Unusable keys and values are dropped without a sign to the caller, as is everything on a
    // default-constructed object, whose path is empty.
    if (path_.empty() || !IsPreferenceKey(key) || !IsPreferenceValue(value)) return;
    PreferenceSection& s = doc_.Section(gameSection_);
    const std::string* old = s.Find(key);
    // Setting the same value again leaves changed_ alone, so Save need not touch the file.
    if (old && *old == value) return;
    s.Set(key, value);
    changed_ = true;
}

void Preferences::SetForEveryGame(std::string_view key, std::string_view value) {
    if (path_.empty() || !IsPreferenceKey(key) || !IsPreferenceValue(value)) return;
    // Comes before the early return below: the game's own value must go even when the defaults
    // already hold the new one, or it would still hide them. It is also done before the next
    // Section call, which may move the sections in memory.
    if (doc_.Section(gameSection_).Erase(key)) changed_ = true;
    PreferenceSection& defaults = doc_.Section(kDefaults);
    const std::string* old = defaults.Find(key);
    if (old && *old == value) return;
    defaults.Set(key, value);
    changed_ = true;
}

void Preferences::SetPair(std::string_view key, long a, char separator, long b) {
    Set(key, std::to_string(a) + separator + std::to_string(b));
}

bool Preferences::Save() {
    // Nothing to write counts as success, even for a file that may not be rewritten.
    if (!changed_) return true;
    if (!writable_) return false;
    std::error_code ec;
    std::filesystem::create_directories(PathOfUtf8(path_).parent_path(), ec);
    std::string text = FormatPreferences(doc_);
    std::string why;
    if (!ReplacePlayerFile(
            path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), why))
        return false;
    // Cleared only after the write succeeded, so a failed Save can be tried again.
    changed_ = false;
    return true;
}
