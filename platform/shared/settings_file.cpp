#include "platform/shared/settings_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/shared/player_files.h"
#include "platform/shared/temp_files.h"

namespace {

// ---- Files ----

int64_t Nanoseconds(const struct timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p; the settings folder is the user's own.
bool EnsureFolder(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = FolderOf(folder);
    if (parent != folder && !EnsureFolder(parent)) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAllBytes(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t n = write(fd, contents.data(), contents.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(size_t(n));
    }
    return true;
}

std::string TimestampSuffix() {
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

SettingsFile::Stamp SettingsFile::StampOf(const struct stat& st) {
    return {true,
            uint64_t(st.st_dev),
            uint64_t(st.st_ino),
            uint64_t(st.st_size),
            Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim)};
}

SettingsFile::SettingsFile(std::string path, ContentWriter writer)
    : path_(std::move(path)), writer_(std::move(writer)) {
    if (!writer_) writer_ = WriteAllBytes;
}

LockedTextFile::Read SettingsFile::ReadIfChanged(std::string& text, bool always) {
    if (!always) {
        Stamp now;
        struct stat st;
        if (stat(path_.c_str(), &st) == 0) now = StampOf(st);
        if (now == stamp_) return Read::kUnchanged;
    }
    return Load(text);
}

LockedTextFile::Read SettingsFile::Load(std::string& text) {
    text.clear();
    // A link is followed only when it is the user's own (see player_files.h).
    std::string refusal;
    std::optional<std::string> target = PlayerWriteTarget(path_, refusal);
    if (!target) {
        stamp_ = Stamp{};
        Unreadable(refusal.c_str());
        return Read::kUnreadable;
    }
    // Without blocking: a FIFO in the file's place must not hang the engine.
    int fd = open(target->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        stamp_ = Stamp{};
        // A missing folder on the way is a missing file: the first write says why it fails.
        if (errno == ENOENT || errno == ENOTDIR) return Read::kMissing;
        Unreadable(std::strerror(errno));
        return Read::kUnreadable;
    }
    // The stamp of the very file that is read: a rename by another process after
    // this point shows as a change at the next refresh.
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    const char* why = "it cannot be read";
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    } else if (ok && uint64_t(st.st_size) > kLargestSettingsFile) {
        ok = false;
        why = "it is larger than any settings file the engine writes";
    }
    if (ok) {
        char buf[65536];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            text.append(buf, size_t(n));
            if (text.size() > kLargestSettingsFile) {
                ok = false;
                why = "it is larger than any settings file the engine writes";
                break;
            }
        }
    }
    close(fd);
    // Remembered when it cannot be read too, so the next access does not read
    // (and report) it again.
    read_ = StampOf(st);
    stamp_ = read_;
    if (!ok) {
        text.clear();
        Unreadable(why);
        return Read::kUnreadable;
    }
    return Read::kText;
}

LockedTextFile::Aside SettingsFile::SetAside(std::string_view why, bool underLock) {
    const std::string error(why);
    std::optional<PlayerFileLock> lock;
    if (!underLock) {
        EnsureFolder(FolderOf(path_));
        lock.emplace(path_);
        struct stat again;
        if (stat(path_.c_str(), &again) != 0 || uint64_t(again.st_ino) != read_.inode ||
            Nanoseconds(again.st_mtim) != read_.mtimeNs) {
            // Another engine replaced or moved it meanwhile: read what is there now.
            return Aside::kChanged;
        }
    }
    std::string aside = path_ + ".corrupt-" + TimestampSuffix();
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n)
        aside = path_ + ".corrupt-" + TimestampSuffix() + "-" + std::to_string(n);
    if (rename(path_.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr,
                     "vomarin: the settings file %s is damaged (%s); it was moved to %s and the "
                     "game starts with empty settings\n",
                     path_.c_str(), error.c_str(), aside.c_str());
        stamp_ = Stamp{};
        return Aside::kMoved;
    }
    std::fprintf(stderr,
                 "vomarin: the settings file %s is damaged (%s) and cannot be moved aside (%s); "
                 "settings are not saved\n",
                 path_.c_str(), error.c_str(), std::strerror(errno));
    stamp_ = read_;
    return Aside::kKept;
}

bool SettingsFile::Replace(std::string_view text) {
    // The settings file, or the file the user's own link names (a player who
    // keeps the file elsewhere and links it here keeps it there).
    std::string why;
    std::optional<std::string> written = PlayerWriteTarget(path_, why);
    if (!written) return DroppedWrite(why.c_str());
    const std::string target = *written;
    // A rewritten file keeps the permission bits the player gave it.
    mode_t mode = 0600;
    struct stat old;
    if (lstat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
    // Only one engine writes at a time (the lock is held), so the temporary name
    // only has to be this process's.
    const std::string folder = FolderOf(target);
    const std::string temp = folder + "/" + EngineTempName();
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return DroppedWrite(std::strerror(errno));
    bool ok = fchmod(fd, mode) == 0 && writer_(fd, text) && fsync(fd) == 0;
    const int writeError = errno;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
        const int error = ok ? errno : writeError;
        unlink(temp.c_str());
        return DroppedWrite(std::strerror(error));
    }
    // The rename itself reaches the disk with the folder.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    struct stat st;
    if (stat(path_.c_str(), &st) == 0) stamp_ = StampOf(st);
    return true;
}

bool SettingsFile::WithLock(const std::function<void()>& work) {
    if (!EnsureFolder(FolderOf(path_))) return DroppedWrite("its folder cannot be created");
    PlayerFileLock lock(path_);
    if (!lock.Held()) return DroppedWrite("its lock file cannot be opened");
    work();
    return true;
}

bool EnsureSettingsFolder(const std::string& folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return EnsureFolder(trimmed);
}

std::string DefaultSettingsFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/vomarin/";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        if (struct passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    if (home == nullptr || home[0] == '\0') return "./.config/vomarin/";
    return std::string(home) + "/.config/vomarin/";
}
