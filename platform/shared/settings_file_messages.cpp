// What every system's settings file says and where it is named: the same
// lines and names on every system.
#include <cstdio>

#include "platform/shared/settings_file.h"

void SettingsFile::Unreadable(const char* why) {
    if (!toldUnreadable_)
        std::fprintf(stderr,
                     "vomarin: cannot read the settings file %s (%s); settings are not saved\n",
                     path_.c_str(), why);
    toldUnreadable_ = true;
}

bool SettingsFile::DroppedWrite(const char* why) {
    if (!toldDropped_)
        std::fprintf(stderr,
                     "vomarin: cannot write the settings file %s (%s); the game's settings "
                     "changes are not saved\n",
                     path_.c_str(), why);
    toldDropped_ = true;
    return false;
}

std::string SettingsFilePath(std::string_view folder, std::string_view iniBaseName) {
    std::string path(folder.empty() ? std::string_view(".") : folder);
    if (path.back() != '/') path += '/';
    path += iniBaseName.empty() ? std::string_view("vomarin") : iniBaseName;
    return path + ".reg";
}
