/*
 * Tries a real write; mkstemp picks an unused name.
 */
#include "platform/shared/save_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

bool FolderTakesWrites(const std::string& folder) {
    std::string probe = folder;
    // An empty name means the current folder; back() needs a character.
    if (probe.empty()) probe = ".";
    if (probe.back() != '/') probe += '/';
    probe += ".vomarin-probe-XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}
