// The UTF-8 name as UTF-16, so no file depends on the system's ANSI code page.
// A device (NUL, CON, \\.\pipe\x) keeps its own name: under the long-path prefix
// it would name a file instead.
#include <cwchar>

#include "platform/shared/utf8_file.h"
#include "platform/windows/wide_text.h"

namespace {

std::wstring SystemPathOf(const std::string& path) {
    return NamesWindowsDevice(path) ? WideOf(path) : LongPathOf(path);
}

}  // namespace

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
    if (path.empty()) return std::fopen(path.c_str(), mode);
    return _wfopen(SystemPathOf(path).c_str(), WideOf(mode).c_str());
}

std::filesystem::path FilePathUtf8(const std::string& path) {
    if (path.empty()) return {};
    return std::filesystem::path(SystemPathOf(path));
}

std::string Utf8OfFilePath(const std::filesystem::path& path) {
    std::wstring wide = path.wstring();
    if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0)
        wide = L"\\\\" + wide.substr(8);
    else if (wide.rfind(L"\\\\?\\", 0) == 0)
        wide = wide.substr(4);
    for (wchar_t& c : wide)
        if (c == L'\\') c = L'/';
    return Utf8Of(wide);
}
