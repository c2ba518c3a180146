#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

// One value of a settings key: the bytes exactly as they were written, and the
// registry type they were written with.
struct SettingsValue {
    std::string name;  // as first written; compared case-insensitively
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// One key: its name as first written, its values and subkeys, each kept sorted
// by their ASCII-folded names so files and enumerations come out the same on
// every run.
struct SettingsKey {
    std::string name;
    std::vector<SettingsValue> values;
    std::vector<SettingsKey> subkeys;
};

// The registry's own limits, kept by the store and by the file: no key below
// HKEY_CURRENT_USER deeper than 512 levels, no key name longer than 255 bytes,
// no value name longer than 16383. A file that breaks one is damaged (it would
// otherwise cost the engine without bound to copy, write and free).
constexpr size_t kDeepestKey = 512;
constexpr size_t kLongestKeyName = 255;
constexpr size_t kLongestValueName = 16383;

// The text form of a whole store (the file's contents) and back. Parsing fails
// with a line number and a reason for anything it does not understand.
std::string FormatSettingsFile(const SettingsKey& root);
bool ParseSettingsFile(std::string_view text, SettingsKey& root, std::string& error);

// The registry replacement: every key below HKEY_CURRENT_USER of one game in
// one text file. Every change is written to a temporary file beside it, flushed
// and renamed over it, under an exclusive lock on `<file>.lock`, after re-reading
// the file when another process changed it; reads re-read it the same way. A
// file that cannot be parsed is moved aside as `<file>.corrupt-<time>` and the
// store starts empty.
class SettingsFileStore final : public SettingsStore {
public:
    // No store the engine writes comes near this; a larger file is not read.
    static constexpr uint64_t kLargestSettingsFile = 64ull << 20;

    // Writes `contents` into the open temporary file `fd`; false = it failed.
    // Tests replace it to make a rewrite fail halfway.
    using ContentWriter = std::function<bool(int fd, std::string_view contents)>;

    explicit SettingsFileStore(std::string path, ContentWriter writer = {});

    const std::string& Path() const { return path_; }

    long QueryValue(std::string_view keyPath, std::string_view name, uint32_t& type,
                    uint8_t* buffer, uint32_t capacity, uint32_t& size) override;
    long SetValue(std::string_view keyPath, std::string_view name, uint32_t type,
                  const uint8_t* data, uint32_t size) override;
    bool KeyExists(std::string_view keyPath) override;
    long CreateKey(std::string_view keyPath) override;
    long DeleteKey(std::string_view keyPath) override;
    long EnumerateSubkeys(std::string_view keyPath, std::vector<std::string>& names) override;

private:
    // What identifies the file's version on disk.
    struct Stamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t mtimeNs = 0, ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    // Re-reads the file when its stamp changed. `underLock`: the caller holds
    // the file lock already (a damaged file is moved aside under it).
    void Refresh(bool underLock);
    void Load(bool underLock);           // reads the file (moving a damaged one aside)
    bool Save(const SettingsKey& next);  // the atomic rewrite; false leaves the file as it was
    std::string WriteTarget() const;
    // The one stderr line of a store whose writes are lost (read-only or full
    // folder); always false.
    bool DroppedWrite(const char* why);
    // The one stderr line of a file that is there but cannot be read.
    void Unreadable(const char* why);
    // Runs `change` on a copy of the tree under the file lock and keeps the copy
    // once it is on disk. `change` returns the result code; changed = false
    // means nothing needs writing.
    long Modify(const std::function<long(SettingsKey&, bool& changed)>& change);

    std::string path_;
    ContentWriter writer_;
    SettingsKey root_;
    Stamp stamp_;
    bool unreadable_ = false;  // the file exists but cannot be read: never overwrite it
    bool toldUnreadable_ = false;
    bool toldDropped_ = false;
};

// Creates the settings folder and the folders above it that are missing,
// private to the user (0700). False when it is not a folder then.
bool EnsureSettingsFolder(const std::string& folder);
// Where settings files live: $XDG_CONFIG_HOME/vomarin/, or ~/.config/vomarin/
// when it is unset; always ends in '/'.
std::string DefaultSettingsFolder();
// The settings file of a game: `<folder>/<base name of the game's .ini>.reg`.
std::string SettingsFilePath(std::string_view folder, std::string_view iniBaseName);
