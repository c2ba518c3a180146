#include "platform/shared/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/shared/temp_files.h"

namespace {

// As the kernel counts them: more links than this on one name is a loop.
constexpr int kMostLinks = 40;

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The descriptor a name stands for (/dev/stdout, /dev/fd/3, /proc/self/fd/3),
// or -1. Such a name is the program's own open file: it is written through
// that descriptor, never reopened (a reopened `>>` file would be overwritten
// from its start, a reopened pipe might not be the same pipe).
int DescriptorNamed(std::string_view path) {
    if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    if (path == "/dev/stdin") return STDIN_FILENO;
    std::string_view number;
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (std::string_view prefix : {std::string_view("/dev/fd/"),
                                    std::string_view("/proc/self/fd/"), std::string_view(self)}) {
        if (path.substr(0, prefix.size()) == prefix) {
            number = path.substr(prefix.size());
            break;
        }
    }
    if (number.empty()) return -1;
    int fd = -1;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), fd);
    if (ec != std::errc() || end != number.data() + number.size() || fd < 0) return -1;
    return fd;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string Cannot(const std::string& path, int error) {
    return "cannot write " + (path == "-" ? std::string("standard output") : path) + ": " +
           std::strerror(error);
}

}  // namespace

void OutputFile::Abandon() {
    fd_ = UniqueFd();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::Open(const std::string& path, std::string& error) {
    Abandon();
    named_ = path;
    failed_ = false;
    writeErrno_ = 0;
    direct_ = false;
    if (path.empty()) {
        error = "cannot write a file with an empty name";
        return false;
    }
    std::string target = path;
    for (int hops = 0;; ++hops) {
        if (int n = DescriptorNamed(target); n >= 0) {
            fd_ = UniqueFd(::fcntl(n, F_DUPFD_CLOEXEC, 3));
            if (!fd_) {
                error = Cannot(path, errno);
                return false;
            }
            direct_ = true;
            target_ = n == STDOUT_FILENO ? "standard output" : target;
            return true;
        }
        if (hops > kMostLinks) {
            error = Cannot(path, ELOOP);
            return false;
        }
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) {
                error = Cannot(path, errno);
                return false;
            }
            break;  // a new file (its folder is checked below)
        }
        if (S_ISLNK(st.st_mode)) {
            // Links in /proc name open files ("pipe:[12]"): write what it is.
            if (target.rfind("/proc/", 0) == 0) {
                fd_ = UniqueFd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
                if (!fd_) {
                    error = Cannot(path, errno);
                    return false;
                }
                direct_ = true;
                target_ = target;
                return true;
            }
            std::string buffer(4096, '\0');
            ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
            if (n <= 0 || size_t(n) >= buffer.size()) {
                error = Cannot(path, n < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            buffer.resize(size_t(n));
            target = buffer[0] == '/' ? buffer : FolderOf(target) + "/" + buffer;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            error = "cannot write " + path + ": it is a folder";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device, FIFO or socket: written in place, never replaced.
            fd_ = UniqueFd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
            if (!fd_) {
                error = Cannot(path, errno);
                return false;
            }
            direct_ = true;
            target_ = target;
            return true;
        }
        break;  // a regular file, replaced below
    }

    // A new or regular file: a temporary beside it, renamed over it at the end.
    const std::string folder = FolderOf(target);
    // A mistyped folder is not made: the output is refused, naming it.
    struct stat where {};
    if (::stat(folder.c_str(), &where) != 0) {
        error = "cannot write " + path + ": the folder " + folder +
                (errno == ENOENT ? std::string(" does not exist")
                                 : std::string(": ") + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(where.st_mode)) {
        error = "cannot write " + path + ": " + folder + " is not a folder";
        return false;
    }
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 16 && !fd_; ++attempt) {
        temp_ = folder + "/" + EngineTempName();
        fd_ = UniqueFd(::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              replacing ? 0600 : 0666));
        if (!fd_ && errno != EEXIST) break;
    }
    if (!fd_) {
        const int why = errno;
        temp_.clear();
        error = Cannot(path, why);
        return false;
    }
    if (replacing) {
        // The replacement is the same file to its owner: same permissions, and
        // (run as root on someone's file) the same owner.
        if (::geteuid() == 0) (void)!::fchown(fd_.Get(), old.st_uid, old.st_gid);
        (void)!::fchmod(fd_.Get(), old.st_mode & 07777);
    }
    target_ = target;
    return true;
}

bool OutputFile::Write(std::span<const uint8_t> bytes) {
    if (!fd_ || failed_) {
        failed_ = true;
        return false;
    }
    if (!WriteAll(fd_.Get(), bytes.data(), bytes.size())) {
        failed_ = true;
        writeErrno_ = errno;
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    if (!fd_) {
        error = Cannot(named_.empty() ? std::string("-") : named_, EBADF);
        return false;
    }
    if (failed_) {
        error = Cannot(named_, writeErrno_ ? writeErrno_ : EIO);
        Abandon();
        return false;
    }
    if (direct_) {
        // A terminal or pipe has nothing to sync; a full disk behind a
        // redirection shows at close.
        if (::close(fd_.Release()) != 0 && errno != EINTR) {
            error = Cannot(named_, errno);
            return false;
        }
        return true;
    }
    if (::fsync(fd_.Get()) != 0 || ::close(fd_.Release()) != 0) {
        error = Cannot(named_, errno);
        Abandon();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = Cannot(named_, errno);
        Abandon();
        return false;
    }
    temp_.clear();
    // The rename reaches the disk with the folder.
    UniqueFd dir(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.Get());
    return true;
}

bool MakeOutputFolder(const std::string& path, std::string& error) {
    if (path.empty() || path == "-") {
        error = "cannot write the folder \"" + path + "\": name a folder";
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "cannot write into " + path + ": it is not a folder";
        return false;
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string parent = FolderOf(trimmed);
    struct stat where {};
    if (::stat(parent.c_str(), &where) != 0 || !S_ISDIR(where.st_mode)) {
        error = "cannot write " + path + ": the folder " + parent + " does not exist";
        return false;
    }
    if (::mkdir(trimmed.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot create the folder " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
