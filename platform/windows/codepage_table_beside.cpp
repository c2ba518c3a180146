// The Windows engine's code pages: the native build's tables shipped beside
// the program (tables/codepage-NNN.bin), so a game's texts convert as on
// Linux and in the browser, byte for byte; the system's own conversion (never
// its locale) where they are missing.
#include <windows.h>

#include "platform/codepage_tables/codepage_table.h"
#include "platform/windows/wide_text.h"

std::unique_ptr<CodepageTable> LoadCodepageTable(int codepage) {
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    std::string exe = n > 0 && n < 32768 ? Utf8Of(std::wstring_view(buffer, n)) : std::string();
    size_t slash = exe.find_last_of("/\\");
    std::string folder = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash));
    if (std::unique_ptr<CodepageTable> t = ReadCodepageTableFile(folder + "/tables", codepage))
        return t;
    return SystemCodepageTable(codepage);
}
