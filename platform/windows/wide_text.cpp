/*
 * Carries names between the engine's UTF-8 and the UTF-16 of the Windows API, and Windows errors
 * back to errno values. LongPathOf builds on WideOf and always ends in a prefixed path unless the
 * system cannot resolve the name, so a caller that may be given a device asks NamesWindowsDevice
 * first.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <vector>

std::wstring WideOf(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The first call only counts the UTF-16 units, the second fills them in. The length is passed
    // explicitly, so no terminating null is counted or written.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8Of(std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

std::wstring LongPathOf(std::string_view utf8) {
    std::wstring path = WideOf(utf8);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // Tested after the slashes are turned, so "//?/C:/x" also counts as prefixed and does not get
    // a second prefix.
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    // The prefix switches off the system's own handling of "." and ".." and of relative names, so
    // they are resolved here first. With no buffer the call returns the size including the null;
    // the second call returns the length without it.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> full(n + 1);
    n = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    std::wstring absolute(full.data(), n);
    if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
    return L"\\\\?\\" + absolute;
}

bool NamesWindowsDevice(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
    size_t slash = path.find_last_of("/\\");
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // The device names are reserved with an extension too: "saves/nul.txt" is cut to "nul", raised
    // to "NUL" and matches. "COM10" has five characters and stays a file.
    base = base.substr(0, base.find('.'));
    for (char& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "NUL" || base == "PRN" || base == "AUX" || base == "CONOUT$")
        return true;
    return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// The last error belongs to the thread and later API calls may overwrite it, so this is called
// directly after the call that failed.
int ErrnoOfLastError() {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        default:
            return EIO;
    }
}
