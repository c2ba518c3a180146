#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/locked_text_file.h"

struct stat;

// The settings file of one game on a POSIX file system. Every change is
// written to a temporary file beside it, flushed and renamed over it, under an
// exclusive lock on `<file>.lock`; the file is read again when its identity,
// size or times changed. A damaged file is moved aside as
// `<file>.corrupt-<time>`. A settings file that is a link is kept where it links.
class SettingsFile final : public LockedTextFile {
public:
    // No store the engine writes comes near this; a larger file is not read.
    static constexpr uint64_t kLargestSettingsFile = 64ull << 20;

    // Writes `contents` into the open temporary file `fd`; false = it failed.
    // Tests replace it to make a rewrite fail halfway.
    using ContentWriter = std::function<bool(int fd, std::string_view contents)>;

    explicit SettingsFile(std::string path, ContentWriter writer = {});

    const std::string& Path() const { return path_; }

    Read ReadIfChanged(std::string& text, bool always) override;
    Aside SetAside(std::string_view why, bool underLock) override;
    bool WithLock(const std::function<void()>& work) override;
    bool Replace(std::string_view text) override;

private:
    // What identifies the file's version on disk.
    struct Stamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t mtimeNs = 0, ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp StampOf(const struct stat& st);
    Read Load(std::string& text);  // reads the file
    // The one stderr line of a store whose writes are lost (read-only or full
    // folder); always false.
    bool DroppedWrite(const char* why);
    // The one stderr line of a file that is there but cannot be read.
    void Unreadable(const char* why);

    std::string path_;
    ContentWriter writer_;
    Stamp stamp_;
    Stamp read_;  // the file that was read last
    bool toldUnreadable_ = false;
    bool toldDropped_ = false;
};

// Creates the settings folder and the folders above it that are missing,
// private to the user (0700). False when it is not a folder then.
bool EnsureSettingsFolder(const std::string& folder);
// Where settings files live: $XDG_CONFIG_HOME/vomarin/, or ~/.config/vomarin/
// when it is unset; always ends in '/'.
std::string DefaultSettingsFolder();
// --config-dir when given, else the default folder.
inline std::string ConfigFolder(const std::string& configDir) {
    return configDir.empty() ? DefaultSettingsFolder() : configDir;
}
// The settings file of a game: `<folder>/<base name of the game's .ini>.reg`.
std::string SettingsFilePath(std::string_view folder, std::string_view iniBaseName);
