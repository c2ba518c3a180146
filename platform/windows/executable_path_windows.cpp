// Where the running program is, as Windows tells it (in UTF-16, so a folder
// named in any language is found).
#include <windows.h>

#include <vector>

#include "platform/shared/posix_host.h"
#include "platform/windows/wide_text.h"

std::string PosixHost::ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            std::string path = Utf8Of(std::wstring_view(buffer.data(), n));
            for (char& c : path)
                if (c == '\\') c = '/';
            return path;
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}
