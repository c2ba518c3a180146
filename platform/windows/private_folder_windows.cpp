// The private folder on Windows: below the user's %LOCALAPPDATA%, which the
// system keeps to the user (and administrators); a link or a junction in its
// place is refused.
#include <windows.h>

#include "platform/shared/private_folder.h"
#include "platform/windows/known_folders.h"
#include "platform/windows/wide_text.h"

bool IsPrivateFolder(const std::string& folder, std::string& why) {
    DWORD attributes = GetFileAttributesW(LongPathOf(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        why = "it does not exist";
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "it is not a folder";
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        why = "it is a link";
        return false;
    }
    return true;
}

std::string PrivateRuntimeFolder(std::string& why) {
    std::string base = LocalAppDataFolder();
    if (base.empty()) {
        why = "the system names no local application data folder";
        return {};
    }
    std::string folder = base + "/Vomarin/run";
    if (!MakeFolders(folder)) {
        why = "cannot create " + folder;
        return {};
    }
    std::string reason;
    if (!IsPrivateFolder(folder, reason)) {
        why = folder + " is not a private folder (" + reason + ")";
        return {};
    }
    return folder;
}
