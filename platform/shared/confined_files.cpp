// Files opened below a folder with the kernel's help (openat2) or, where the
// kernel lacks it, with a walk that applies the same rules one name at a time.
#include "platform/shared/confined_files.h"

#include "platform/shared/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

namespace {

// As the kernel counts them: more links than this on one name is a loop.
constexpr int kMostLinks = 40;

std::atomic<bool> forceWalk{false};
// Set once the kernel has told us it has no openat2 (or a filter forbids it).
std::atomic<bool> kernelLacksOpenat2{false};

Refusal RefusalOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return Refusal::Missing;
        case EXDEV:
            return Refusal::Outside;
        case EISDIR:
        case ENXIO:
            return Refusal::NotRegular;
        default:
            return Refusal::Failed;
    }
}

OpenResult Refused(Refusal r) {
    OpenResult out;
    out.refusal = r;
    return out;
}

// The kernel's own resolution. Gives -1 with errno set; ENOSYS when the kernel
// (or a system-call filter) does not offer it.
int KernelOpenBeneath(int folderFd, const std::string& relative, int flags) {
#if defined(__linux__) && defined(SYS_openat2)
    // The layout of struct open_how, kept here so an older C library's headers
    // are enough.
    struct OpenHow {
        uint64_t flags;
        uint64_t mode;
        uint64_t resolve;
    };
    constexpr uint64_t kResolveNoMagicLinks = 0x02;
    constexpr uint64_t kResolveBeneath = 0x08;
    OpenHow how{uint64_t(unsigned(flags)), 0, kResolveBeneath | kResolveNoMagicLinks};
    for (int attempt = 0;; ++attempt) {
        long fd = ::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how);
        // EAGAIN: a rename raced the lookup; the kernel asks to try again.
        if (fd < 0 && (errno == EAGAIN || errno == EINTR) && attempt < 8) continue;
        if (fd < 0 && (errno == EPERM || errno == E2BIG)) errno = ENOSYS;  // filtered out
        return int(fd);
    }
#else
    (void)folderFd;
    (void)relative;
    (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}

std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) out.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

bool ReadLink(int folderFd, const std::string& name, std::string& target) {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = ::readlinkat(folderFd, name.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        if (size_t(n) < buf.size()) {
            target.assign(buf.data(), size_t(n));
            return true;
        }
        if (buf.size() >= 65536) {
            errno = ENAMETOOLONG;
            return false;
        }
        buf.resize(buf.size() * 2);
    }
}

// The same rules without the kernel's help: each component is looked at
// without following it; a link is read and its target spliced into the rest
// of the name (an absolute target leads outside); ".." never climbs above the
// folder. The folders walked stay open, so ".." returns to the one we came from.
int WalkOpenBeneath(int folderFd, const std::string& relative, int flags) {
    std::vector<UniqueFd> folders;
    folders.emplace_back(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!folders.back()) return -1;
    std::deque<std::string> rest = Components(relative);
    int links = 0;
    while (!rest.empty()) {
        std::string name = std::move(rest.front());
        rest.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            if (folders.size() == 1) {
                errno = EXDEV;
                return -1;
            }
            folders.pop_back();
            continue;
        }
        const int here = folders.back().Get();
        struct stat st {};
        if (::fstatat(here, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (++links > kMostLinks) {
                errno = ELOOP;
                return -1;
            }
            if (!ReadLink(here, name, target)) return -1;
            if (target.empty()) {
                errno = ENOENT;
                return -1;
            }
            if (target[0] == '/') {
                errno = EXDEV;
                return -1;
            }
            std::deque<std::string> spliced = Components(target);
            rest.insert(rest.begin(), spliced.begin(), spliced.end());
            continue;
        }
        if (rest.empty()) {
            // O_NOFOLLOW: had the entry become a link since the look, it fails.
            return ::openat(here, name.c_str(), flags | O_NOFOLLOW);
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        UniqueFd next(::openat(here, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return -1;
        folders.push_back(std::move(next));
    }
    // The name ended at a folder ("", ".", "a/.."): that folder itself.
    return ::openat(folders.back().Get(), ".", flags);
}

int OpenBeneathFd(int folderFd, std::string_view relative, int flags) {
    flags |= O_CLOEXEC;
    const std::string name(relative.empty() ? std::string_view(".") : relative);
    if (!forceWalk && !kernelLacksOpenat2) {
        int fd = KernelOpenBeneath(folderFd, name, flags);
        if (fd >= 0 || errno != ENOSYS) return fd;
        kernelLacksOpenat2 = true;
    }
    return WalkOpenBeneath(folderFd, name, flags);
}

void SplitLast(const std::string& path, std::string& folder, std::string& name) {
    size_t end = path.find_last_not_of('/');
    std::string trimmed = end == std::string::npos ? std::string() : path.substr(0, end + 1);
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = trimmed;
    } else {
        folder = trimmed.substr(0, slash);
        name = trimmed.substr(slash + 1);
        if (folder.empty()) folder = "/";  // an absolute name; the open refuses it
    }
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

OpenResult OpenBeneath(int folderFd, std::string_view relative, int flags) {
    if (!relative.empty() && relative[0] == '/') return Refused(Refusal::Outside);
    OpenResult out;
    out.fd = UniqueFd(OpenBeneathFd(folderFd, relative, flags));
    if (!out.fd) out.refusal = RefusalOf(errno);
    return out;
}

OpenResult OpenRegularFileBeneath(int folderFd, std::string_view relative) {
    OpenResult out = OpenBeneath(folderFd, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!out.fd) return out;
    struct stat st {};
    if (::fstat(out.fd.Get(), &st) != 0) return Refused(Refusal::Failed);
    if (!S_ISREG(st.st_mode)) return Refused(Refusal::NotRegular);
    // A regular file never blocks; the flag only mattered for the open.
    int fl = ::fcntl(out.fd.Get(), F_GETFL);
    if (fl < 0 || ::fcntl(out.fd.Get(), F_SETFL, fl & ~O_NONBLOCK) != 0)
        return Refused(Refusal::Failed);
    return out;
}

WriteTarget ResolveWriteTarget(int folderFd, std::string_view relative) {
    WriteTarget out;
    std::string path(relative);
    for (int links = 0;; ++links) {
        if (links > kMostLinks) {
            out.refusal = Refusal::Failed;
            return out;
        }
        if (path.empty() || path[0] == '/') {
            out.refusal = path.empty() ? Refusal::Missing : Refusal::Outside;
            return out;
        }
        std::string folder, name;
        SplitLast(path, folder, name);
        if (name.empty() || name == "." || name == "..") {
            out.refusal = Refusal::NotRegular;  // names a folder, not a file
            return out;
        }
        OpenResult dir = OpenBeneath(folderFd, folder, O_RDONLY | O_DIRECTORY);
        if (!dir.fd) {
            out.refusal = dir.refusal;
            return out;
        }
        struct stat st {};
        if (::fstatat(dir.fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                out.refusal = RefusalOf(errno);
                return out;
            }
        } else if (S_ISLNK(st.st_mode)) {
            // The write goes to what the link names, checked as any other name.
            std::string target;
            if (!ReadLink(dir.fd.Get(), name, target) || target.empty()) {
                out.refusal = Refusal::Failed;
                return out;
            }
            if (target[0] == '/') {
                out.refusal = Refusal::Outside;
                return out;
            }
            path = folder == "." ? target : folder + "/" + target;
            continue;
        } else if (!S_ISREG(st.st_mode)) {
            out.refusal = Refusal::NotRegular;
            return out;
        }
        out.folder = std::move(dir.fd);
        out.name = std::move(name);
        return out;
    }
}

UniqueFd OpenFolder(const std::string& path) {
    return UniqueFd(::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

void ForceResolveWalk(bool on) {
    forceWalk = on;
}

Refusal WriteFileBeneath(int folderFd, std::string_view relative, std::span<const uint8_t> bytes) {
    WriteTarget target = ResolveWriteTarget(folderFd, relative);
    if (!target.folder) return target.refusal;
    const int dir = target.folder.Get();
    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
        temp = EngineTempName();
        fd = UniqueFd(::openat(dir, temp.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd && errno != EEXIST) break;
    }
    if (!fd) return Refusal::Failed;
    // Created private; a save is an ordinary file the player may copy.
    bool ok = ::fchmod(fd.Get(), 0644) == 0;
    ok = ok && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
    ok = (::close(fd.Release()) == 0) && ok;
    ok = ok && ::renameat(dir, temp.c_str(), dir, target.name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(dir, temp.c_str(), 0);
        return Refusal::Failed;
    }
    // The rename itself survives a crash only once the folder is on disk.
    ::fsync(dir);
    return Refusal::None;
}
