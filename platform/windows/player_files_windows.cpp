// The player's own folders and files on Windows, by the rule of
// player_files.h: a folder or a link is trusted only when the user owns it, a
// device or pipe in a file's place is refused, a file is replaced atomically
// (ReplaceFileW keeps its attributes and permissions), and two engines take
// turns through a lock on "<file>.lock" (LockFileEx).
#include <windows.h>

// After windows.h, which they need.
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <cstring>
#include <memory>

#include "platform/shared/confined_files.h"
#include "platform/shared/player_files.h"
#include "platform/shared/temp_files.h"
#include "platform/windows/known_folders.h"
#include "platform/windows/wide_text.h"

namespace {

// Resolves the links in front of a player's file one by one, with an ownership test on each,
// before the file is read or written. ReadPlayerFile and PlayerWriteTarget both begin with
// FollowOwnLinks; ReplacePlayerFile builds on PlayerWriteTarget, then writes a temporary beside
// the resolved file and swaps it in. None of these functions takes the lock, so a caller that
// needs turns holds a PlayerFileLock around its calls.
constexpr int kMostLinks = 16;

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

std::string LastError() {
    return std::strerror(ErrnoOfLastError());
}

// True when the running user owns what `h` is (the file, folder or link itself).
bool OwnedByUser(HANDLE h) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &sd) != ERROR_SUCCESS)
        return false;
    // False until proven: if the token cannot be opened or read, the object counts as another
    // user's. owner points into sd, so LocalFree has to wait until EqualSid is done.
    bool same = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::unique_ptr<uint8_t[]> buf(new uint8_t[size]);
        if (GetTokenInformation(token, TokenUser, buf.get(), size, &size))
            same = EqualSid(reinterpret_cast<TOKEN_USER*>(buf.get())->User.Sid, owner) != 0;
        CloseHandle(token);
    }
    LocalFree(sd);
    return same;
}

// FILE_FLAG_OPEN_REPARSE_POINT gives a handle to the link and not to what it leads to; without it
// OwnedByUser would judge the target's owner. FILE_FLAG_BACKUP_SEMANTICS is needed for links to
// folders.
HANDLE OpenItself(const std::string& path, DWORD access) {
    return CreateFileW(
        LongPathOf(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::string FinalPathOf(HANDLE h) {
    wchar_t buf[32768];
    DWORD n = GetFinalPathNameByHandleW(h, buf, 32768, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 32768) return {};
    std::string out = Utf8Of(std::wstring_view(buf, n));
    if (out.rfind("\\\\?\\", 0) == 0) out = out.substr(4);
    return out;
}

// Where `path` leads after the user's own links; none with `why` for a link
// of another user.
std::optional<std::string> FollowOwnLinks(std::string path, std::string& why) {
    // Hops 0 to 16 look at 17 paths: after 16 links the path reached may still be returned, but if
    // that is a link too, the walk gives up.
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        DWORD attributes = GetFileAttributesW(LongPathOf(path).c_str());
        // A path with nothing there is a valid answer: ReadPlayerFile then reports Missing, and
        // ReplacePlayerFile creates the file.
        if (attributes == INVALID_FILE_ATTRIBUTES) return path;
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
        HANDLE link = OpenItself(path, READ_CONTROL);
        bool own = link != INVALID_HANDLE_VALUE && OwnedByUser(link);
        if (link != INVALID_HANDLE_VALUE) CloseHandle(link);
        if (!own) {
            why = "it is a symbolic link of another user";
            return std::nullopt;
        }
        // This second handle follows the link, and access 0 is enough to ask for its path. It is
        // opened after the ownership test, so a link of another user is not followed.
        HANDLE h = CreateFileW(LongPathOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            why = "its link leads to no file";
            return std::nullopt;
        }
        std::string next = FinalPathOf(h);
        CloseHandle(h);
        if (next.empty() || next == path) {
            why = "its link cannot be read";
            return std::nullopt;
        }
        path = next;
    }
    why = "it is a chain of too many links";
    return std::nullopt;
}

}  // namespace

bool TrustPlayerFolder(const std::string& folder, std::string& why) {
    if (!MakeFolders(folder)) {
        why = "it cannot be made";
        return false;
    }
    HANDLE h = CreateFileW(LongPathOf(folder).c_str(), READ_CONTROL,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = "it is not a folder";
        return false;
    }
    bool own = OwnedByUser(h);
    CloseHandle(h);
    if (!own) {
        why = "it belongs to another user";
        return false;
    }
    return true;
}

PlayerRead ReadPlayerFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out,
                          std::string& why) {
    std::optional<std::string> target = FollowOwnLinks(path, why);
    if (!target) return PlayerRead::Refused;
    // Opened without following links: should a link appear at this path after FollowOwnLinks has
    // looked, the handle is that of the link, and the attribute test below refuses it.
    HANDLE h = CreateFileW(LongPathOf(*target).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return PlayerRead::Missing;
        why = LastError();
        return PlayerRead::Refused;
    }
    std::unique_ptr<void, decltype(&CloseHandle)> closer(h, &CloseHandle);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        why = "it is not a regular file";
        return PlayerRead::Refused;
    }
    uint64_t size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    // The size is checked before memory is taken for it; a file of exactly limit bytes is still
    // accepted.
    if (size > limit) {
        why = "it is larger than any such file the engine writes";
        return PlayerRead::Refused;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD got = 0;
            DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
            if (!ReadFile(h, bytes.data() + done, chunk, &got, nullptr)) {
                why = LastError();
                return PlayerRead::Refused;
            }
            // The file became shorter after its size was taken, so bytes is cut to what was read.
            // Bytes added meanwhile are not read, which keeps the result within limit.
            if (got == 0) break;
            done += got;
        }
        bytes.resize(done);
    } catch (const std::bad_alloc&) {
        why = "there is no memory to read it";
        return PlayerRead::Refused;
    }
    // out changes only on success; the refusals above leave it as it was.
    out = std::move(bytes);
    return PlayerRead::Read;
}

std::optional<std::string> PlayerWriteTarget(const std::string& path, std::string& why) {
    std::optional<std::string> target = FollowOwnLinks(path, why);
    if (!target) return std::nullopt;
    DWORD attributes = GetFileAttributesW(LongPathOf(*target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "it is a folder";
        return std::nullopt;
    }
    return target;
}

bool ReplacePlayerFile(const std::string& path, std::span<const uint8_t> bytes, std::string& why) {
    std::optional<std::string> target = PlayerWriteTarget(path, why);
    if (!target) return false;
    const std::string temp = FolderOf(*target) + "/" + EngineTempName();
    const std::wstring wideTemp = LongPathOf(temp), wideTarget = LongPathOf(*target);
    HANDLE h = CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = LastError();
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD wrote = 0, chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
        // A write that succeeds with 0 bytes would keep the loop going for ever, so it counts as a
        // failure.
        ok = WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    ok = ok && FlushFileBuffers(h);
    // The error text is taken before CloseHandle, which may change the last error. In the next
    // line CloseHandle stands left of && so that it runs after a failure too.
    if (!ok) why = LastError();
    ok = CloseHandle(h) && ok;
    if (ok) {
        // The data is flushed and the unshared handle closed by now; the temporary could not be
        // renamed while it was open. ReplaceFileW needs an existing target, hence MoveFileExW for
        // a new file.
        ok = GetFileAttributesW(wideTarget.c_str()) != INVALID_FILE_ATTRIBUTES
                 ? ReplaceFileW(wideTarget.c_str(), wideTemp.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                 : MoveFileExW(wideTemp.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!ok) why = LastError();
    }
    if (!ok) DeleteFileW(wideTemp.c_str());
    return ok;
}

PlayerFileLock::PlayerFileLock(const std::string& path) {
    HANDLE h = CreateFileW(LongPathOf(path + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    OVERLAPPED all{};
    // Without LOCKFILE_FAIL_IMMEDIATELY this call waits until another holder lets go. The range
    // starts at offset 0 with both length words at MAXDWORD, which works on an empty file too; the
    // destructor has to name the same range to unlock it.
    if (GetFileType(h) != FILE_TYPE_DISK ||
        !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &all)) {
        CloseHandle(h);
        return;
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), O_RDWR);
    if (fd_ < 0) CloseHandle(h);
}

PlayerFileLock::~PlayerFileLock() {
    if (fd_ >= 0) {
        OVERLAPPED all{};
        // Unlocked before _close, which also closes the handle under the descriptor. The lock file
        // itself stays on disk for the next OPEN_ALWAYS.
        UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), 0, MAXDWORD, MAXDWORD, &all);
        _close(fd_);
    }
}
