/*
 * Asks the shell for a known folder and rewrites its UTF-16 path as UTF-8; a failed lookup gives
 * an empty string.
 */
#include "platform/windows/known_folders.h"

#include <windows.h>

// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>

#include "platform/windows/wide_text.h"

namespace {

std::string Known(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string out;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &wide) == S_OK) out = Utf8Of(wide);
    // Needed after a failed call too; null is accepted.
    CoTaskMemFree(wide);
    // A drive root keeps its slash: "C:\" becomes "C:/", three characters, where the trimming
    // stops.
    for (char& c : out)
        if (c == '\\') c = '/';
    while (out.size() > 3 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

std::string RoamingAppDataFolder() {
    return Known(FOLDERID_RoamingAppData);
}

std::string LocalAppDataFolder() {
    return Known(FOLDERID_LocalAppData);
}

std::string PicturesFolder() {
    return Known(FOLDERID_Pictures);
}

bool MakeFolders(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path path(WideOf(folder));
    std::filesystem::create_directories(path, ec);
    // This check alone decides the result, overwriting any error from the creation.
    return std::filesystem::is_directory(path, ec);
}
