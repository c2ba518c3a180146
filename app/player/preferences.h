#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/player/preferences_file.h"

// The player's preferences for the game being run (see README, "Player
// preferences"): a value is this game's own when its section has it, else the
// defaults section's. Player features read their keys here and write back what
// the player changed during the run (the window's last size, full screen);
// Save rewrites the file atomically, and only when something changed.
//
// A new feature adds its keys to kPreferenceKeys (app/player/preference_keys.h), the
// typed reads below, and its command-line override to Options::ApplyPreferences.
class Preferences {
public:
    Preferences() = default;  // none: nothing is read or written
    // Reads `path` for the game whose .ini is `iniPath`. A missing file is an
    // empty one; a file that cannot be read or parsed sets `warning`, is used
    // as empty and is never overwritten.
    static Preferences Load(std::string path, std::string_view iniPath, std::string& warning) {
        return Load(std::move(path), {}, iniPath, warning);
    }
    // The same for the game whose identity is `gameId` (IdentifyGame): its
    // section is GameIdSectionName(gameId), so two games of the same .ini name
    // keep their own values and a moved game keeps them. A section the last
    // release kept under the .ini's path is moved there in memory (Migrated;
    // the next Save writes it) when the game has none of its own yet; when it
    // has, the old section stays in the file as it is. An empty `gameId` (an
    // archive that cannot be read) keys the section by the path as before.
    static Preferences Load(std::string path, std::string_view gameId, std::string_view iniPath,
                            std::string& warning);

    std::optional<std::string> Get(std::string_view key) const;
    // A whole number within [min, max]; none when absent or not one.
    std::optional<long> GetInt(std::string_view key, long min, long max) const;
    // yes/no, on/off, true/false, 1/0.
    std::optional<bool> GetBool(std::string_view key) const;
    // The value when it is one of `choices`.
    std::optional<std::string> GetChoice(std::string_view key,
                                         std::initializer_list<std::string_view> choices) const;
    // Two whole numbers joined by `separator` ("1280x960", "100,40").
    std::optional<std::pair<long, long>> GetPair(std::string_view key, char separator) const;

    // Into this game's section.
    void Set(std::string_view key, std::string_view value);
    // Into the defaults section, for every game (and the game library), the
    // game's own value of the key dropped so the new one is what it reads.
    void SetForEveryGame(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, long value) { Set(key, std::to_string(value)); }
    void SetBool(std::string_view key, bool value) { Set(key, value ? "yes" : "no"); }
    void SetPair(std::string_view key, long a, char separator, long b);
    // The game's title, written beside its values so a reader knows the game.
    void SetTitle(std::string_view titleUtf8) { Set("title", titleUtf8); }

    // False when writing failed (or the file is not ours to rewrite).
    bool Save();
    const std::string& Path() const { return path_; }
    const std::string& GameSection() const { return gameSection_; }
    const PreferencesDocument& Document() const { return doc_; }
    // The section under the .ini's path was moved to the identity's in Load.
    bool Migrated() const { return migrated_; }

private:
    void MoveOldSection(const std::string& oldName);
    std::string path_;
    std::string gameSection_;
    PreferencesDocument doc_;
    bool writable_ = false;
    bool changed_ = false;
    bool migrated_ = false;
};

// <config folder>/preferences.ini, beside the settings store; `configDir`
// empty = the XDG config folder's vomarin/.
std::string PreferencesPath(const std::string& configDir);
// "game <absolute path of the .ini>": the key of the last release.
std::string GameSectionName(std::string_view iniPath);
// "game <identity>" (a ']' or a control character in it becomes '_', so the
// name stays one section header).
std::string GameIdSectionName(std::string_view gameId);
