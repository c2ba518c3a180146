/*
 * Names temporary files after the process that makes them and deletes those whose process is gone.
 * EngineTempName builds a name from the process id and a counter; TempNameOwner reads the id back,
 * strictly enough that other names give 0. RemoveStaleTemporaries opens the folder and lets
 * RemoveIn walk it, with one entry budget shared by the whole tree.
 */
#include "platform/shared/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

namespace {

constexpr std::string_view kPrefix = ".vomarin-";
constexpr std::string_view kSuffix = ".tmp";
// A folder with more entries than this is not a game's; stop looking.
constexpr int kMostEntries = 100000;

// Atomic, so threads that ask at the same moment get different names.
std::atomic<unsigned> counter{0};

// Signal 0 only tests for existence. Only ESRCH counts as gone: EPERM means the process runs under
// another user.
bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

int RemoveIn(int folderFd, int depth, int& budget) {
    // Opens the folder anew because closedir closes the descriptor it was given, while folderFd
    // stays the caller's.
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
        if (--budget < 0) break;
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0) subfolders.emplace_back(name);
            continue;
        }
        pid_t owner = TempNameOwner(name);
        // The file goes only if it is a regular file, carries a valid name and has a dead owner;
        // this process's own files stay.
        if (S_ISREG(st.st_mode) && owner > 0 && owner != ::getpid() && ProcessGone(owner) &&
            ::unlinkat(::dirfd(dir), e->d_name, 0) == 0)
            ++removed;
    }
    for (const std::string& sub : subfolders) {
        // O_NOFOLLOW also refuses a folder replaced by a link since it was listed.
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

std::string EngineTempName() {
    std::string name(kPrefix);
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter.fetch_add(1));
    name += kSuffix;
    return name;
}

pid_t TempNameOwner(std::string_view name) {
    // The length test keeps prefix and suffix from overlapping, so the lengths below cannot wrap.
    if (name.size() <= kPrefix.size() + kSuffix.size() ||
        name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return 0;
    std::string_view middle =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return 0;
    long long pid = 0, count = 0;
    auto [p, ec] = std::from_chars(middle.data(), middle.data() + dash, pid);
    // The number must fill everything up to the dash, so "12x-0" is refused. Zero and negative ids
    // are refused because kill would take them as process groups.
    if (ec != std::errc() || p != middle.data() + dash || pid <= 0 || pid > 0x7FFFFFFF) return 0;
    auto [q, ec2] = std::from_chars(middle.data() + dash + 1, middle.data() + middle.size(), count);
    if (ec2 != std::errc() || q != middle.data() + middle.size()) return 0;
    return pid_t(pid);
}

int RemoveStaleTemporaries(const std::string& folder, int depth) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int budget = kMostEntries;
    int removed = RemoveIn(fd, depth, budget);
    ::close(fd);
    return removed;
}
