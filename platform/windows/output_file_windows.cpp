// The one way the programs write a file the user named, on Windows, by the
// rules of output_file.h: "-" and devices (CON, NUL, a pipe \\.\pipe\...) are
// written in place, a link is written through to the file it names, a regular
// file is replaced atomically: a temporary beside it, flushed, then put in its
// place by ReplaceFileW (which keeps the old file's attributes and
// permissions) or, for a new file, MoveFileExW with write-through.
#include <windows.h>

// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <utility>

#include "platform/shared/output_file.h"
#include "platform/shared/temp_files.h"
#include "platform/windows/wide_text.h"

namespace {

// Sends a program's output either straight into standard output or a device, or into a temporary
// file that takes the target's place at the end. Open picks the way and records it in direct_,
// Write appends to fd_ in both cases, and Commit closes the descriptor and, for a regular file,
// does the swap. The first failed write sets failed_; from then on Write refuses and Commit drops
// the temporary, so the old file stays as it was. Abandon is the clean-up that Open and the
// failure paths share.
constexpr int kMostLinks = 40;

// The slash is kept where it marks the root: "C:\a.txt" gives "C:\", since "C:" alone means the
// current folder of that drive. "out/a.txt" gives "out", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string Cannot(const std::string& path, const std::string& why) {
    return "cannot write " + (path == "-" ? std::string("standard output") : path) + ": " + why;
}

std::string LastError() {
    return std::strerror(ErrnoOfLastError());
}

int DirectDescriptor(const std::string& path, std::string& why) {
    HANDLE h = CreateFileW(WideOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = LastError();
        return -1;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), O_WRONLY | O_BINARY);
    if (fd < 0) CloseHandle(h);
    return fd;
}

// The file a link (or a junction on the way) names, as a full path.
std::string LinkTarget(const std::string& path) {
    // Without FILE_FLAG_OPEN_REPARSE_POINT the system follows the link, so the handle is that of
    // the file at its end.
    HANDLE h = CreateFileW(LongPathOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    wchar_t buf[32768];
    DWORD n = GetFinalPathNameByHandleW(h, buf, 32768, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= 32768) return {};
    std::string out = Utf8Of(std::wstring_view(buf, n));
    // The UNC form is tested first because it also begins with the shorter prefix.
    // \\?\UNC\host\share\a becomes \\host\share\a, and \\?\C:\a becomes C:\a.
    if (out.rfind("\\\\?\\UNC\\", 0) == 0)
        out = "\\\\" + out.substr(8);
    else if (out.rfind("\\\\?\\", 0) == 0)
        out = out.substr(4);
    return out;
}

}  // namespace

void OutputFile::Abandon() {
    // The descriptor goes first: the temporary is opened without sharing, so Windows would refuse
    // to delete it while its handle is open.
    fd_ = UniqueFd();
    if (!temp_.empty()) DeleteFileW(LongPathOf(temp_).c_str());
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
    // The copy made by _dup lets Commit close its own descriptor while descriptor 1 stays open for
    // the rest of the process.
    if (path == "-") {
        // Bytes, never text: no line end of the output is turned into CR LF.
        fd_ = UniqueFd(_dup(1));
        if (!fd_) {
            error = Cannot(path, std::strerror(errno));
            return false;
        }
        _setmode(fd_.Get(), _O_BINARY);
        direct_ = true;
        target_ = "standard output";
        return true;
    }
    std::string target = path;
    for (int hops = 0;; ++hops) {
        // The device test is repeated after each hop, so a link that leads to a device is also
        // written in place, with no temporary beside it.
        if (NamesWindowsDevice(target)) {
            std::string why;
            fd_ = UniqueFd(DirectDescriptor(target, why));
            if (!fd_) {
                error = Cannot(path, why);
                return false;
            }
            direct_ = true;
            target_ = target;
            return true;
        }
        if (hops > kMostLinks) {
            error = Cannot(path, std::strerror(ELOOP));
            return false;
        }
        DWORD attributes = GetFileAttributesW(LongPathOf(target).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) break;  // a new file
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            std::string next = LinkTarget(target);
            if (next.empty()) {
                // A dangling link: the file it names cannot be told here, so
                // the link itself is never replaced.
                error = Cannot(path, "it is a link to a file that does not exist");
                return false;
            }
            target = next;
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            error = "cannot write " + path + ": it is a folder";
            return false;
        }
        break;
    }
    // The folder comes from the resolved target, not from the link the user named: ReplaceFileW
    // needs both files on one volume, and the link may lie on another.
    const std::string folder = FolderOf(target);
    DWORD where = GetFileAttributesW(LongPathOf(folder).c_str());
    if (where == INVALID_FILE_ATTRIBUTES) {
        error = "cannot write " + path + ": the folder " + folder + " does not exist";
        return false;
    }
    if (!(where & FILE_ATTRIBUTE_DIRECTORY)) {
        error = "cannot write " + path + ": " + folder + " is not a folder";
        return false;
    }
    HANDLE h = INVALID_HANDLE_VALUE;
    // CREATE_NEW refuses a name already in use, and that one error leads to another name, for up
    // to 16 tries. Other errors, such as denied access, end the loop, as a new name would not
    // help.
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp_ = folder + "/" + EngineTempName();
        h = CreateFileW(LongPathOf(temp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        error = Cannot(path, LastError());
        // No file was created under this name, so it is forgotten; a later Abandon could otherwise
        // delete a file that is not ours.
        temp_.clear();
        return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), O_WRONLY | O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        Abandon();
        error = Cannot(path, std::strerror(EMFILE));
        return false;
    }
    fd_ = UniqueFd(fd);
    target_ = target;
    return true;
}

bool OutputFile::Write(std::span<const uint8_t> bytes) {
    if (!fd_ || failed_) {
        failed_ = true;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // _write reports its count as an int, so a piece is at most 1 GiB: 2.5 GiB goes out as 1
        // GiB, 1 GiB and 512 MiB. A short write just moves done forward.
        unsigned chunk = unsigned(std::min<size_t>(bytes.size() - done, 1u << 30));
        int n = ::_write(fd_.Get(), bytes.data() + done, chunk);
        if (n <= 0) {
            failed_ = true;
            // A count of 0 brings no errno of its own, hence EIO. The value is kept for Commit,
            // since errno may have changed by then.
            writeErrno_ = n < 0 ? errno : EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    if (!fd_) {
        error = Cannot(named_.empty() ? std::string("-") : named_, std::strerror(EBADF));
        return false;
    }
    if (failed_) {
        error = Cannot(named_, std::strerror(writeErrno_ ? writeErrno_ : EIO));
        Abandon();
        return false;
    }
    if (direct_) {
        if (::_close(fd_.Release()) != 0) {
            error = Cannot(named_, std::strerror(errno));
            return false;
        }
        return true;
    }
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_.Get()));
    // Release gives the descriptor up to _close, so Abandon does not close it a second time. It
    // has to be closed before the swap, because the unshared handle would keep the temporary from
    // being renamed.
    if (!FlushFileBuffers(h) || ::_close(fd_.Release()) != 0) {
        error = Cannot(named_, LastError());
        Abandon();
        return false;
    }
    const std::wstring temp = LongPathOf(temp_), target = LongPathOf(target_);
    // ReplaceFileW fails when there is no file to replace, so a new name goes through MoveFileExW.
    bool replaced = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
                        ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                        : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        error = Cannot(named_, LastError());
        Abandon();
        return false;
    }
    temp_.clear();
    return true;
}

bool MakeOutputFolder(const std::string& path, std::string& error) {
    if (path.empty() || path == "-") {
        error = "cannot write the folder \"" + path + "\": name a folder";
        return false;
    }
    DWORD attributes = GetFileAttributesW(LongPathOf(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
        error = "cannot write into " + path + ": it is not a folder";
        return false;
    }
    std::string trimmed = path;
    // "out//" is trimmed to "out", whose parent is "."; untrimmed, the parent would come out as
    // "out/", the very folder still to be made. The size test keeps a lone "/".
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    const std::string parent = FolderOf(trimmed);
    DWORD where = GetFileAttributesW(LongPathOf(parent).c_str());
    if (where == INVALID_FILE_ATTRIBUTES || !(where & FILE_ATTRIBUTE_DIRECTORY)) {
        error = "cannot write " + path + ": the folder " + parent + " does not exist";
        return false;
    }
    if (!CreateDirectoryW(LongPathOf(trimmed).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        error = "cannot create the folder " + path + ": " + LastError();
        return false;
    }
    return true;
}
