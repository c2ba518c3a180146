// Files opened below a folder on Windows, by the rules of the other systems:
// no absolute name, no "..", no link or junction that leads out of the folder.
// Windows adds names of its own that must never reach the file system: device
// names (CON, NUL, COM1, ...) in any folder and with any extension, streams
// ("name:stream"), and names whose trailing dots and spaces Windows would drop
// (so "save." would open "save"). A folder is a CRT descriptor over the
// folder's handle; each open walks the name one component at a time from the
// folder's final path, and the file opened is checked to be below it.
#include "platform/shared/confined_files.h"

#include <windows.h>

// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cwctype>
#include <deque>
#include <vector>

#include "platform/shared/temp_files.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr int kMostLinks = 40;

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

std::wstring FinalPathOf(HANDLE h) {
    std::vector<wchar_t> buf(MAX_PATH + 1);
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return {};
        if (n < buf.size()) return std::wstring(buf.data(), n);
        buf.resize(n + 1);
    }
}

bool IsDeviceName(std::wstring_view name) {
    std::wstring base(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) c = wchar_t(std::towupper(c));
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
        base == L"CONOUT$")
        return true;
    if (base.size() == 4 && (base.rfind(L"COM", 0) == 0 || base.rfind(L"LPT", 0) == 0)) {
        wchar_t d = base[3];
        return (d >= L'0' && d <= L'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

// Refusal::None for a name Windows takes as an ordinary entry of a folder.
Refusal CheckComponent(std::wstring_view name) {
    if (IsDeviceName(name)) return Refusal::NotRegular;
    if (name.back() == L'.' || name.back() == L' ') return Refusal::Missing;
    for (wchar_t c : name)
        if (c < 0x20 || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' ||
            c == L'?' || c == L'*')
            return Refusal::Missing;
    return Refusal::None;
}

bool Below(const std::wstring& path, const std::wstring& root) {
    if (path.size() < root.size() ||
        CompareStringOrdinal(path.c_str(), int(root.size()), root.c_str(), int(root.size()),
                             TRUE) != CSTR_EQUAL)
        return false;
    return path.size() == root.size() || path[root.size()] == L'\\';
}

std::deque<std::wstring> Components(std::wstring_view path) {
    std::deque<std::wstring> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find_first_of(L"/\\", start);
        if (slash == std::wstring_view::npos) slash = path.size();
        if (slash > start) out.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

struct Walked {
    std::wstring path;  // the final path of what the name names (it may not exist)
    bool exists = false;
    bool folder = false;
    Refusal refusal = Refusal::None;
};

// Follows `relative` below `root`: links and junctions are resolved by the
// system and must end below the root again.
Walked Walk(const std::wstring& root, std::wstring_view relative) {
    Walked out;
    std::vector<std::wstring> at;  // the components below the root so far
    std::deque<std::wstring> rest = Components(relative);
    int links = 0;
    auto here = [&] {
        std::wstring p = root;
        for (const std::wstring& c : at) p += L"\\" + c;
        return p;
    };
    out.exists = true;
    out.folder = true;
    while (!rest.empty()) {
        std::wstring name = std::move(rest.front());
        rest.pop_front();
        if (name == L".") continue;
        if (name == L"..") {
            if (at.empty()) return Walked{{}, false, false, Refusal::Outside};
            at.pop_back();
            continue;
        }
        if (Refusal r = CheckComponent(name); r != Refusal::None)
            return Walked{{}, false, false, r};
        std::wstring next = here() + L"\\" + name;
        DWORD attributes = GetFileAttributesW(next.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!rest.empty()) return Walked{{}, false, false, Refusal::Missing};
            at.push_back(name);
            return Walked{here(), false, false, Refusal::None};
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            if (++links > kMostLinks) return Walked{{}, false, false, Refusal::Failed};
            HANDLE h =
                CreateFileW(next.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            if (h == INVALID_HANDLE_VALUE) return Walked{{}, false, false, Refusal::Missing};
            std::wstring target = FinalPathOf(h);
            CloseHandle(h);
            if (target.empty() || !Below(target, root))
                return Walked{{}, false, false, Refusal::Outside};
            at.clear();
            for (std::wstring& c : Components(std::wstring_view(target).substr(root.size())))
                at.push_back(std::move(c));
            attributes = GetFileAttributesW(target.c_str());
        } else {
            at.push_back(name);
        }
        bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!rest.empty() && !isFolder) return Walked{{}, false, false, Refusal::Missing};
        out.folder = isFolder;
    }
    out.path = here();
    return out;
}

OpenResult Refused(Refusal r) {
    OpenResult out;
    out.refusal = r;
    return out;
}

// The descriptor of an open handle, or a refusal when it is not below the root.
OpenResult Adopt(HANDLE h, const std::wstring& root, int crtFlags) {
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        return Refused(e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? Refusal::Missing
                                                                              : Refusal::Failed);
    }
    if (!Below(FinalPathOf(h), root)) {
        CloseHandle(h);
        return Refused(Refusal::Outside);
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), crtFlags);
    if (fd < 0) {
        CloseHandle(h);
        return Refused(Refusal::Failed);
    }
    OpenResult out;
    out.fd = UniqueFd(fd);
    return out;
}

std::wstring RootOf(int folderFd) {
    return folderFd < 0 ? std::wstring() : FinalPathOf(HandleOf(folderFd));
}

bool WriteAll(HANDLE h, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30)), wrote = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

}  // namespace

OpenResult OpenBeneath(int folderFd, std::string_view relative, int flags) {
    if (!relative.empty() &&
        (relative[0] == '/' || relative[0] == '\\' || (relative.size() >= 2 && relative[1] == ':')))
        return Refused(Refusal::Outside);
    std::wstring root = RootOf(folderFd);
    if (root.empty()) return Refused(Refusal::Failed);
    Walked w = Walk(root, WideOf(relative));
    if (w.refusal != Refusal::None) return Refused(w.refusal);
    if (!w.exists && !(flags & O_CREAT)) return Refused(Refusal::Missing);
    DWORD access = (flags & O_WRONLY) ? GENERIC_WRITE
                   : (flags & O_RDWR) ? GENERIC_READ | GENERIC_WRITE
                                      : GENERIC_READ;
    DWORD disposition = (flags & O_CREAT)   ? ((flags & O_EXCL) ? CREATE_NEW : OPEN_ALWAYS)
                        : (flags & O_TRUNC) ? TRUNCATE_EXISTING
                                            : OPEN_EXISTING;
    HANDLE h = CreateFileW(
        w.path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        disposition, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return Adopt(h, root, (flags & (O_WRONLY | O_RDWR)) | O_BINARY);
}

OpenResult OpenRegularFileBeneath(int folderFd, std::string_view relative) {
    OpenResult out = OpenBeneath(folderFd, relative, O_RDONLY);
    if (!out.fd) return out;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(HandleOf(out.fd.Get()), &info)) return Refused(Refusal::Failed);
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ||
        GetFileType(HandleOf(out.fd.Get())) != FILE_TYPE_DISK)
        return Refused(Refusal::NotRegular);
    return out;
}

WriteTarget ResolveWriteTarget(int folderFd, std::string_view relative) {
    WriteTarget out;
    if (relative.empty()) {
        out.refusal = Refusal::Missing;
        return out;
    }
    if (relative[0] == '/' || relative[0] == '\\' || (relative.size() >= 2 && relative[1] == ':')) {
        out.refusal = Refusal::Outside;
        return out;
    }
    std::wstring root = RootOf(folderFd);
    Walked w = Walk(root, WideOf(relative));
    if (w.refusal != Refusal::None || root.empty()) {
        out.refusal = root.empty() ? Refusal::Failed : w.refusal;
        return out;
    }
    if (w.exists && w.folder) {
        out.refusal = Refusal::NotRegular;
        return out;
    }
    if (!w.exists) {
        // An entry the folder lists but nothing opens: a link whose file is
        // missing (Wine shows the host's dangling links so). Where it would
        // lead cannot be checked: it is taken to lead out, and never replaced.
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(w.path.c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            out.refusal = Refusal::Outside;
            return out;
        }
    }
    if (w.exists) {
        // A link the walk could not see as one (Wine shows the host's own links
        // as plain files): the file it names is what the write replaces, when
        // that is inside the folder.
        HANDLE h =
            CreateFileW(w.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            std::wstring final = FinalPathOf(h);
            CloseHandle(h);
            if (final.empty() || !Below(final, root)) {
                out.refusal = Refusal::Outside;
                return out;
            }
            w.path = final;
        }
    }
    size_t slash = w.path.rfind(L'\\');
    std::wstring folder = w.path.substr(0, slash);
    HANDLE h = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    OpenResult dir = Adopt(h, root, O_RDONLY);
    if (!dir.fd) {
        out.refusal = dir.refusal;
        return out;
    }
    out.folder = std::move(dir.fd);
    out.name = Utf8Of(std::wstring_view(w.path).substr(slash + 1));
    return out;
}

UniqueFd OpenFolder(const std::string& path) {
    std::wstring wide = LongPathOf(path.empty() ? "." : path);
    HANDLE h = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return UniqueFd();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return UniqueFd();
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), O_RDONLY);
    if (fd < 0) CloseHandle(h);
    return UniqueFd(fd);
}

// The kernel's resolution has no second way here: the walk is the only one.
void ForceResolveWalk(bool) {}

Refusal WriteFileBeneath(int folderFd, std::string_view relative, std::span<const uint8_t> bytes) {
    WriteTarget target = ResolveWriteTarget(folderFd, relative);
    if (!target.folder) return target.refusal;
    std::wstring dir = FinalPathOf(HandleOf(target.folder.Get()));
    std::wstring final = dir + L"\\" + WideOf(target.name);
    std::wstring temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = dir + L"\\" + WideOf(EngineTempName());
        h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) return Refusal::Failed;
    bool ok = WriteAll(h, bytes) && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    // MOVEFILE_WRITE_THROUGH: the call returns once the rename is on disk.
    ok = ok && MoveFileExW(temp.c_str(), final.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(temp.c_str());
        return Refusal::Failed;
    }
    return Refusal::None;
}
