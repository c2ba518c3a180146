// The settings file of one game on Windows, as on other systems: read again
// when its identity, size or time changed, replaced whole (ReplaceFileW keeps
// its attributes and permissions) under the lock of "<file>.lock", a damaged
// file moved aside as "<file>.corrupt-<time>". Settings live in
// %APPDATA%/Vomarin/, the files named as on other systems.
#include <windows.h>

// After windows.h, which they need.
#include <io.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/shared/player_files.h"
#include "platform/shared/settings_file.h"
#include "platform/shared/temp_files.h"
#include "platform/windows/known_folders.h"
#include "platform/windows/wide_text.h"

namespace {

// Loads, replaces and sets aside one settings file, and tells by two stamps whether it changed.
// stamp_ is what ReadIfChanged compares with the disk; read_ is the state in which the last Load
// found a file, and SetAside uses it to avoid moving a newer one. Replace takes no lock itself;
// WithLock runs work with the lock held. Work that calls SetAside has to pass underLock, or it
// would wait for the lock its own process holds.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

// Writing through the handle goes past the C runtime, so no line end is translated. A failed
// WriteFile leaves its cause in the last error, where Replace picks it up.
bool WriteAllBytes(int fd, std::string_view contents) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    while (!contents.empty()) {
        DWORD wrote = 0, chunk = DWORD(std::min<size_t>(contents.size(), 1u << 30));
        if (!WriteFile(h, contents.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
        contents.remove_prefix(wrote);
    }
    return true;
}

// Local time to the second, so two files set aside within one second get the same suffix; SetAside
// tells them apart by a number.
std::string TimestampSuffix() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return buf;
}

int64_t Ticks(const FILETIME& t) {
    return int64_t(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 100;
}

// What identifies the file on disk: its volume and index, size and times.
bool StampOfPath(const std::string& path, uint64_t& device, uint64_t& index, uint64_t& size,
                 int64_t& mtime, int64_t& ctime) {
    HANDLE h = CreateFileW(LongPathOf(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return false;
    device = info.dwVolumeSerialNumber;
    index = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    mtime = Ticks(info.ftLastWriteTime);
    ctime = Ticks(info.ftCreationTime);
    return true;
}

}  // namespace

SettingsFile::SettingsFile(std::string path, ContentWriter writer)
    : path_(std::move(path)), writer_(std::move(writer)) {
    if (!writer_) writer_ = WriteAllBytes;
}

LockedTextFile::Read SettingsFile::ReadIfChanged(std::string& text, bool always) {
    if (!always) {
        Stamp now;
        // For a missing file the stamp keeps its defaults and equals the Stamp{} that Load stored,
        // so a file that stays missing is reported as unchanged.
        now.exists = StampOfPath(path_, now.device, now.inode, now.size, now.mtimeNs, now.ctimeNs);
        if (now == stamp_) return Read::kUnchanged;
    }
    return Load(text);
}

LockedTextFile::Read SettingsFile::Load(std::string& text) {
    text.clear();
    std::string why;
    // The stamp is taken before the text: if the file is replaced in between, the stored stamp is
    // the older one and the next ReadIfChanged loads again. Taken afterwards, it would hide that
    // change.
    Stamp before;
    before.exists = StampOfPath(path_, before.device, before.inode, before.size, before.mtimeNs,
                                before.ctimeNs);
    PlayerRead r = ReadPlayerText(path_, kLargestSettingsFile, text, why);
    if (r == PlayerRead::Missing) {
        stamp_ = Stamp{};
        return Read::kMissing;
    }
    read_ = before;
    // Stored for a refused file too, so the same unreadable file is not loaded and reported again
    // at the next check.
    stamp_ = read_;
    if (r == PlayerRead::Refused) {
        text.clear();
        Unreadable(why.c_str());
        return Read::kUnreadable;
    }
    return Read::kText;
}

LockedTextFile::Aside SettingsFile::SetAside(std::string_view why, bool underLock) {
    const std::string error(why);
    std::optional<PlayerFileLock> lock;
    if (!underLock) {
        MakeFolders(FolderOf(path_));
        lock.emplace(path_);
        Stamp again;
        again.exists =
            StampOfPath(path_, again.device, again.inode, again.size, again.mtimeNs, again.ctimeNs);
        // Another engine may have replaced the file while this one waited for the lock. A
        // different index or write time means that the damaged file is gone, and nothing is moved.
        if (!again.exists || again.inode != read_.inode || again.mtimeNs != read_.mtimeNs)
            return Aside::kChanged;
    }
    std::string aside = path_ + ".corrupt-" + TimestampSuffix();
    // Names already in use are passed over: the suffix gets -2, then -3 and so on, so that a file
    // set aside earlier keeps its name.
    for (int n = 2; GetFileAttributesW(LongPathOf(aside).c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        aside = path_ + ".corrupt-" + TimestampSuffix() + "-" + std::to_string(n);
    if (MoveFileExW(LongPathOf(path_).c_str(), LongPathOf(aside).c_str(), MOVEFILE_WRITE_THROUGH)) {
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
                 path_.c_str(), error.c_str(), std::strerror(ErrnoOfLastError()));
    // The damaged file is still there; with its stamp remembered, ReadIfChanged does not load it
    // again until it changes, unless told to by always.
    stamp_ = read_;
    return Aside::kKept;
}

bool SettingsFile::Replace(std::string_view text) {
    std::string why;
    std::optional<std::string> written = PlayerWriteTarget(path_, why);
    if (!written) return DroppedWrite(why.c_str());
    // The contents go through the writer (tests make it fail halfway) into a
    // temporary descriptor, then replace the file whole.
    const std::string temp = FolderOf(*written) + "/" + EngineTempName();
    const std::wstring wideTemp = LongPathOf(temp), wideTarget = LongPathOf(*written);
    HANDLE h = CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return DroppedWrite(std::strerror(ErrnoOfLastError()));
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    bool ok = fd >= 0 && writer_(fd, text) && FlushFileBuffers(h);
    // Read before the descriptor is closed, since closing may change the last error.
    int error = ErrnoOfLastError();
    // Exactly one of the two closes runs, because a descriptor owns the handle. It has to happen
    // before the swap, as the temporary was opened without sharing.
    if (fd >= 0)
        _close(fd);
    else
        CloseHandle(h);
    if (ok) {
        ok = GetFileAttributesW(wideTarget.c_str()) != INVALID_FILE_ATTRIBUTES
                 ? ReplaceFileW(wideTarget.c_str(), wideTemp.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                 : MoveFileExW(wideTemp.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH);
        error = ErrnoOfLastError();
    }
    if (!ok) {
        DeleteFileW(wideTemp.c_str());
        return DroppedWrite(std::strerror(error));
    }
    // The new stamp makes the engine's own write look unchanged to the next ReadIfChanged.
    stamp_.exists = StampOfPath(path_, stamp_.device, stamp_.inode, stamp_.size, stamp_.mtimeNs,
                                stamp_.ctimeNs);
    return true;
}

// A result of false means that work did not run. The lock is released when the local goes out of
// scope, after work has returned or thrown.
bool SettingsFile::WithLock(const std::function<void()>& work) {
    if (!MakeFolders(FolderOf(path_))) return DroppedWrite("its folder cannot be created");
    PlayerFileLock lock(path_);
    if (!lock.Held()) return DroppedWrite("its lock file cannot be opened");
    work();
    return true;
}

bool EnsureSettingsFolder(const std::string& folder) {
    return MakeFolders(folder);
}

std::string DefaultSettingsFolder() {
    std::string base = RoamingAppDataFolder();
    return (base.empty() ? std::string(".") : base) + "/Vomarin/";
}
