#pragma once
// The player's own folders (the config folder: settings and preferences; the
// data folder: seen messages and snapshot slots) and every file in them
// follow one rule:
//
//   - a folder is used only when it belongs to the user and nobody else may
//     write to it; otherwise the engine runs without it (one line on stderr).
//     A folder others may write to lets them plant links and FIFOs the engine
//     would open as the user, and the kernel's protection of links in sticky
//     folders does not apply to links the engine resolves itself.
//   - a symbolic link is followed only when it belongs to the user (each link
//     of a chain); a link of another user is refused like an unreadable file.
//   - every file is opened without blocking and only a regular file is read or
//     replaced: a FIFO or a device in a file's place is refused, never waited on.
//   - a rewritten file keeps its permission bits; a new one is made 0600.
//   - a refused file is told once on stderr and the game goes on without it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// `folder` (made 0700, with its parents, when missing) when it belongs to the
// user and neither its group nor others may write to it; false with `why`
// ("it belongs to another user", "others may write to it", ...) otherwise.
bool TrustPlayerFolder(const std::string& folder, std::string& why);

enum class PlayerRead {
    Read,     // `out` holds the whole file
    Missing,  // there is no such file (a new one may be written)
    Refused,  // `why` says why it was not read
};
// Reads a player file whole, at most `limit` bytes (a larger file is refused).
PlayerRead ReadPlayerFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out,
                          std::string& why);
PlayerRead ReadPlayerText(const std::string& path, uint64_t limit, std::string& out,
                          std::string& why);

// The file a write of `path` replaces: `path` itself, or the file the user's
// own links name (a dangling one: the file it names is created). None, with
// `why`, when a link of another user or something other than a regular file
// is in its place.
std::optional<std::string> PlayerWriteTarget(const std::string& path, std::string& why);

// Replaces the player file atomically: a temporary beside its target, synced,
// renamed over it, the folder synced; the target's permission bits are kept.
// False with `why` leaves the previous file as it was.
bool ReplacePlayerFile(const std::string& path, std::span<const uint8_t> bytes, std::string& why);

// An exclusive lock on `<path>.lock`, held while the object lives, so that
// two engines sharing the file change it one after the other (the settings
// store and the seen messages take it alike).
class PlayerFileLock {
public:
    explicit PlayerFileLock(const std::string& path);
    ~PlayerFileLock();
    PlayerFileLock(const PlayerFileLock&) = delete;
    PlayerFileLock& operator=(const PlayerFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
