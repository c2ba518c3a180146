#include "platform/shared/private_folder.h"

#ifdef _WIN32
// Windows keeps no Unix sockets of ours: the single-instance marker and the
// debugger's socket are not offered there, so no folder is taken for one.
bool IsPrivateFolder(const std::string&, std::string& why) {
    why = "Windows has no private socket folder of ours";
    return false;
}

std::string PrivateRuntimeFolder(std::string& why) {
    why = "Windows has no private socket folder of ours";
    return {};
}
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool IsPrivateFolder(const std::string& folder, std::string& why) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
        return false;
    }
    if (st.st_uid != getuid()) {
        why = "it belongs to another user";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        why = "others may enter it";
        return false;
    }
    return true;
}

std::string PrivateRuntimeFolder(std::string& why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime, why)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/vomarin-" + std::to_string(getuid());
    // mkdir never follows a link and fails on any existing entry: whatever
    // is there already is judged by lstat, never changed (no chmod through a
    // name another user may control).
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot create " + folder + " (" + std::strerror(errno) + ")";
        return {};
    }
    std::string reason;
    if (!IsPrivateFolder(folder, reason)) {
        why = folder + " is not a private folder (" + reason + ")";
        return {};
    }
    return folder;
}
#endif
