// Engine temporaries left by a killed run, removed on POSIX systems (a process
// that no longer runs cannot be writing them).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/shared/temp_files.h"

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

namespace {

// A folder with more entries than this is not a game's; stop looking.
constexpr int kMostEntries = 100000;

bool ProcessGone(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process. ESRCH alone counts as gone; EPERM
    // means it exists under another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

int RemoveIn(int folderFd, int depth, int& budget) {
    // Opening "." gives closedir a descriptor of its own to close, so folderFd stays the caller's.
    int dup = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dup < 0) return 0;
    DIR* dir = ::fdopendir(dup);
    if (dir == nullptr) {
        ::close(dup);
        return 0;
    }
    int removed = 0;
    std::vector<std::string> subfolders;
    while (dirent* e = ::readdir(dir)) {
        // The budget is shared by the whole recursion and counts "." and ".." too.
        if (--budget < 0) break;
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // A link is examined itself, so it is neither directory nor regular file here and is left
        // alone.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // At depth 0 this folder's files are still handled, but nothing below it.
            if (depth > 0) subfolders.emplace_back(name);
            continue;
        }
        pid_t owner = TempNameOwner(name);
        if (S_ISREG(st.st_mode) && owner > 0 && owner != ::getpid() && ProcessGone(owner) &&
            ::unlinkat(::dirfd(dir), e->d_name, 0) == 0)
            ++removed;
    }
    // The directory stays open through this loop because the subfolders are opened relative to it.
    // O_NOFOLLOW refuses a name that became a link since it was listed.
    for (const std::string& sub : subfolders) {
        int fd =
            ::openat(::dirfd(dir), sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        removed += RemoveIn(fd, depth - 1, budget);
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder, int depth) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int budget = kMostEntries;
    int removed = RemoveIn(fd, depth, budget);
    ::close(fd);
    return removed;
}
