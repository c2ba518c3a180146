#include "platform/sdl/sdl_instance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr char kRaise[] = "raise\n";

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// A folder only this user can enter: a link, a folder of another user or one
// that others may write into would let them answer in our place (and keep
// every start of the game from opening its window). Checked with lstat, so
// nothing another user placed there is followed.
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

// $XDG_RUNTIME_DIR when it is the user's private folder; else a folder of our
// own in the temporary folder, created private. Empty (with a line on stderr)
// when neither is private.
std::string PrivateRuntimeFolder() {
    std::string why;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime, why)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/vomarin-" + std::to_string(getuid());
    // mkdir never follows a link and fails on any existing entry: whatever
    // is there already is judged by lstat, never changed (no chmod through a
    // name another user may control).
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr,
                     "vomarin: cannot create %s (%s); running without the single-instance check\n",
                     folder.c_str(), std::strerror(errno));
        return {};
    }
    if (!IsPrivateFolder(folder, why)) {
        std::fprintf(stderr,
                     "vomarin: %s is not a private folder (%s); running without the "
                     "single-instance check\n",
                     folder.c_str(), why.c_str());
        return {};
    }
    return folder;
}

}  // namespace

std::string InstanceMarker::PathFor(const std::string& iniPath) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(iniPath, ec);
    std::string key = ec ? iniPath : real.string();
    std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) return {};
    char name[64];
    std::snprintf(name, sizeof name, "/vomarin-%016llx.sock",
                  static_cast<unsigned long long>(Fnv1a(key)));
    return folder + name;
}

InstanceMarker::InstanceMarker(const std::string& iniPath) : path_(PathFor(iniPath)) {}

InstanceMarker::~InstanceMarker() {
    if (listener_ >= 0) {
        close(listener_);
        unlink(path_.c_str());
    }
}

bool InstanceMarker::RaiseOther() {
    sockaddr_un addr;
    if (path_.empty()) return false;
    if (!MakeAddress(path_, addr)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool found = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (found) {
        ssize_t n = write(fd, kRaise, sizeof kRaise - 1);
        (void)n;  // the connection alone says the other copy is alive
    }
    close(fd);
    return found;
}

bool InstanceMarker::Claim() {
    if (listener_ >= 0) return true;
    sockaddr_un addr;
    if (path_.empty()) return false;
    if (!MakeAddress(path_, addr)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A socket file nobody answers on is left from a copy that ended abnormally.
    unlink(path_.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    listener_ = fd;
    return true;
}

bool InstanceMarker::TakeRaiseRequest() {
    if (listener_ < 0) return false;
    bool asked = false;
    for (;;) {
        int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) break;
        char buf[16];
        ssize_t n = read(c, buf, sizeof buf);
        (void)n;  // a caller that closed before writing still wants the window
        close(c);
        asked = true;
    }
    return asked;
}
