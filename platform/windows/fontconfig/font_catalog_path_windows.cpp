// The font catalog beside the program (tables/fonts.catalog), written by the
// build from the native build's fontconfig (scripts/build-windows.sh), so the
// program picks the faces the native engine picks.
#include <shlobj.h>
#include <windows.h>

#include "platform/web/fontconfig/font_catalog_path.h"
#include "platform/windows/wide_text.h"

std::string FontCatalogPath() {
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    std::string exe = n > 0 && n < 32768 ? Utf8Of(std::wstring_view(buffer, n)) : std::string();
    size_t slash = exe.find_last_of("/\\");
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) +
           "/tables/fonts.catalog";
}

// The machine's fonts (%WINDIR%\Fonts) and the user's own
// (%LOCALAPPDATA%\Microsoft\Windows\Fonts), as Windows installs them.
std::vector<std::string> SystemFontFolders() {
    std::vector<std::string> folders;
    wchar_t buffer[MAX_PATH];
    UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) folders.push_back(Utf8Of(std::wstring_view(buffer, n)) + "/Fonts");
    PWSTR local = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local) == S_OK)
        folders.push_back(Utf8Of(local) + "/Microsoft/Windows/Fonts");
    CoTaskMemFree(local);
    return folders;
}
