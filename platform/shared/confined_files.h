#pragma once
// Opening files inside one folder so that nothing in the folder can lead out of
// it: not a ".." component, not an absolute name, not a symbolic link that a
// downloaded game brought along (tar and unzip restore them). The kernel does
// the resolution (openat2 with RESOLVE_BENEATH); where it cannot, the same rules
// are applied one component at a time, never following a link blindly.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Why a name inside a folder gave no file. Everything but Missing is a refusal
// the player is told about; the game itself sees a missing file either way.
enum class Refusal {
    None,
    Missing,     // no such file (or a folder on the way is missing)
    Outside,     // the name or a link on its way leads out of the folder
    NotRegular,  // a FIFO, a device, a socket or a folder where a file was wanted
    Failed,      // any other error of the system (permissions, too many links, ...)
};

// The words of a refusal for a stderr line: "leads outside the game folder".
const char* DescribeRefusal(Refusal refusal);

struct OpenResult {
    UniqueFd fd;
    Refusal refusal = Refusal::None;
};

// Opens `relative` ('/' separators) below the folder `folderFd` with `flags`
// (O_CLOEXEC is added). Symbolic links are followed while they stay inside.
OpenResult OpenBeneath(int folderFd, std::string_view relative, int flags);

// An existing regular file below the folder, open for reading. Opened without
// blocking first, so a FIFO named like a game file cannot hang the engine.
OpenResult OpenRegularFileBeneath(int folderFd, std::string_view relative);

// Where a write of `relative` puts its file: the folder that holds it (open)
// and the name inside that folder. A last component that is a symbolic link
// staying inside is followed, so the link's target is what the write replaces.
// An existing entry that is not a regular file is refused.
struct WriteTarget {
    UniqueFd folder;
    std::string name;
    Refusal refusal = Refusal::None;
};
WriteTarget ResolveWriteTarget(int folderFd, std::string_view relative);

// Writes `bytes` as the file `relative` below the folder so that a crash or a
// full disk never leaves a damaged file: an engine temporary file beside it,
// written, flushed and renamed over it. Refusal::None when it is on disk.
Refusal WriteFileBeneath(int folderFd, std::string_view relative, std::span<const uint8_t> bytes);

// Opens the folder `path` itself (the root of a confinement); the path comes
// from the player (the command line, the .ini's place), so it may hold links.
UniqueFd OpenFolder(const std::string& path);

// Tests run both ways of resolving: the kernel's and the walk.
void ForceResolveWalk(bool on);

// A folder the engine opens files in (the game folder, the save folder), held
// open from the first use so every name is resolved from the same folder.
class ConfinedFolder {
public:
    // `path` as the player gave it; a '/' is added when it lacks one.
    explicit ConfinedFolder(std::string path);
    const std::string& Path() const { return path_; }
    bool IsOpen() const { return bool(fd_); }
    int Fd() const { return fd_.Get(); }
    // The part of `fullPath` below this folder; false when it is not below it.
    bool Holds(std::string_view fullPath, std::string& relative) const;

private:
    std::string path_;
    UniqueFd fd_;
};

// The folders a host opens game files in (every folder a game name was
// resolved in: the game folder, the save folder) and the opens themselves. A
// full path is opened below the longest of them that holds it; a path below
// none of them (a caller's own file) below the folder that holds the file.
class GameFolders {
public:
    // Remembers `folder`; opening it again is left for the first use.
    void Add(std::string_view folder);
    OpenResult OpenForReading(const std::string& path);
    Refusal Write(const std::string& path, std::span<const uint8_t> bytes);

private:
    // The folder that holds `path`, and the rest of the path below it.
    const ConfinedFolder* FolderFor(const std::string& path, std::string& relative);

    std::vector<ConfinedFolder> folders_;
    std::optional<ConfinedFolder> parent_;  // the last fallback folder
};
