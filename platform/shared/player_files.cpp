/*
 * Checks the player's folders and reads, replaces and locks the files in them, returning each
 * refusal as a short reason in `why`. Reads and writes both begin by following the user's own
 * links to a final name, which is then opened without following links. A replacement is written in
 * full to a temporary and renamed over that name, so a reader sees the old contents or the new,
 * not a mix. The functions share no state, and a caller that reads, changes and rewrites a file
 * has to hold a PlayerFileLock across all three steps itself.
 */
#include "platform/shared/player_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/shared/confined_files.h"
#include "platform/shared/temp_files.h"

namespace {

// No chain the user made is longer; a loop ends here too.
constexpr int kMostLinks = 16;

// "a/b" gives "a", "/x" gives "/", and a bare "x" gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Works from the deepest folder up to the first that exists, then creates downwards as the calls
// return. EEXIST counts as success because another process may make the folder between the stat
// and the mkdir; TrustPlayerFolder therefore looks at the result again.
bool MakeFolders(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = FolderOf(folder);
    // "/" and "." are their own parents, which is where the recursion must stop.
    if (parent != folder && !MakeFolders(parent)) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Where `path` leads after the user's own links: the last name, which is not
// a link (or does not exist). None with `why` for a link of another user.
std::optional<std::string> FollowOwnLinks(std::string path, std::string& why) {
    // Sixteen links pass: hops 0 to 15 read them and hop 16 looks at the name they lead to. A
    // seventeenth link ends the loop.
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            // A missing folder on the way is a missing file too.
            if (errno == ENOENT || errno == ENOTDIR) return path;
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return path;
        if (st.st_uid != geteuid()) {
            why = "it is a symbolic link of another user";
            return std::nullopt;
        }
        char buf[4096];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf);
        // readlink cuts a long target silently, so a full buffer is taken as a truncated name.
        if (n <= 0 || size_t(n) >= sizeof buf) {
            why = "its link cannot be read";
            return std::nullopt;
        }
        std::string target(buf, size_t(n));
        // A relative target counts from the link's own folder: "/home/u/a" naming "b/c" leads to
        // "/home/u/b/c".
        path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
    }
    why = "it is a chain of too many links";
    return std::nullopt;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the bytes; the rest goes round again.
        bytes = bytes.subspan(size_t(n));
    }
    return true;
}

}  // namespace

bool TrustPlayerFolder(const std::string& folder, std::string& why) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (!MakeFolders(trimmed)) {
        why = "it cannot be made";
        return false;
    }
    // The folder itself may be reached through a link (a home folder on
    // another disk); what counts is the folder the files go into.
    struct stat st;
    if (stat(trimmed.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
        return false;
    }
    // Root's folders are refused as well, unless the engine itself runs as root.
    if (st.st_uid != geteuid()) {
        why = "it belongs to another user";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = "others may write to it";
        return false;
    }
    return true;
}

PlayerRead ReadPlayerFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out,
                          std::string& why) {
    std::optional<std::string> target = FollowOwnLinks(path, why);
    if (!target) return PlayerRead::Refused;
    // O_NOFOLLOW: the name was just found not to be a link; one put there
    // since is refused. O_NONBLOCK: a FIFO must not hold the engine at open.
    UniqueFd fd(open(target->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) return PlayerRead::Missing;
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return PlayerRead::Refused;
    }
    struct stat st;
    // Asked of the open descriptor, so the file checked is the very one read below, whatever
    // happens to its name.
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return PlayerRead::Refused;
    }
    if (uint64_t(st.st_size) > limit) {
        why = "it is larger than any such file the engine writes";
        return PlayerRead::Refused;
    }
    // Filled locally so that `out` is untouched unless the whole read succeeds.
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        for (;;) {
            // Only a read of 0 proves the end. With a 100-byte file and a limit of 1000, the first
            // read fills 100, the buffer grows to 1000, the next read returns 0 and the resize
            // trims it back to 100.
            if (done == bytes.size()) {
                // A file that grew meanwhile is read to its end, within the limit.
                if (bytes.size() >= limit) break;
                bytes.resize(std::min<uint64_t>(limit, bytes.size() + 65536));
            }
            ssize_t n = read(fd.Get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                return PlayerRead::Refused;
            }
            if (n == 0) break;
            done += size_t(n);
        }
        bytes.resize(done);
    } catch (const std::bad_alloc&) {
        why = "there is no memory to read it";
        return PlayerRead::Refused;
    }
    out = std::move(bytes);
    return PlayerRead::Read;
}

std::optional<std::string> PlayerWriteTarget(const std::string& path, std::string& why) {
    std::optional<std::string> target = FollowOwnLinks(path, why);
    if (!target) return std::nullopt;
    struct stat st;
    // A name that does not exist passes, as the write will create it.
    if (lstat(target->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return std::nullopt;
    }
    return target;
}

bool ReplacePlayerFile(const std::string& path, std::span<const uint8_t> bytes, std::string& why) {
    std::optional<std::string> target = PlayerWriteTarget(path, why);
    if (!target) return false;
    mode_t mode = 0600;
    struct stat st;
    if (lstat(target->c_str(), &st) == 0) mode = st.st_mode & 07777;
    // The temporary shares the target's folder because rename cannot cross file systems.
    const std::string folder = FolderOf(*target);
    const std::string temp = folder + "/" + EngineTempName();
    UniqueFd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        why = std::strerror(errno);
        return false;
    }
    // The mode is set explicitly since open's is narrowed by the umask, and the data is synced
    // before the rename so that a crash cannot leave the new name on unwritten contents.
    bool ok = fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) && fsync(fd.Get()) == 0;
    int error = errno;
    // close comes first in the condition so that it runs even after a failed write.
    ok = close(fd.Release()) == 0 && ok;
    if (!ok || rename(temp.c_str(), target->c_str()) != 0) {
        // Taken before unlink can overwrite the rename's errno.
        if (ok) error = errno;
        unlink(temp.c_str());
        why = std::strerror(error);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) fsync(dir.Get());
    return true;
}

// The lock has its own file because ReplacePlayerFile puts a new file under `path`, and a lock on
// the old one would no longer exclude anyone. The constructor waits for the current holder; on
// failure fd_ stays -1, which callers see through Held().
PlayerFileLock::PlayerFileLock(const std::string& path) {
    const std::string lock = path + ".lock";
    fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return;
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd_);
        fd_ = -1;
        return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
}

// The lock file is left in place: if it were removed, a waiting engine could lock the deleted file
// while another locks a new one.
PlayerFileLock::~PlayerFileLock() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
}
