/*
 * Keeps one running copy per .ini path by listening on a Unix socket whose name is a hash of that
 * path. RaiseOther has to come before Claim: Claim unlinks whatever sits at the path, so calling
 * it first would cut a live copy off from later ones. After a successful Claim, TakeRaiseRequest
 * polls the listener without blocking, and an empty path_ turns both RaiseOther and Claim into a
 * plain false.
 */
#include "platform/sdl/sdl_instance.h"

#include "platform/shared/private_folder.h"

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

// False when the path leaves no room for a terminating zero, which the memset supplies; a cut path
// would name another socket.
bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

}  // namespace

std::string InstanceMarker::PathFor(const std::string& iniPath) {
    std::error_code ec;
    // Different spellings of one file, through "..", or a symlink, must give the same key; on an
    // error the path serves as given.
    std::filesystem::path real = std::filesystem::weakly_canonical(iniPath, ec);
    std::string key = ec ? iniPath : real.string();
    std::string why;
    std::string folder = PrivateRuntimeFolder(why);
    if (folder.empty()) {
        std::fprintf(stderr, "vomarin: %s; running without the single-instance check\n",
                     why.c_str());
        return {};
    }
    char name[64];
    // Fixed length whatever the key: 9 + 16 + 5 = 30 characters, within name.
    std::snprintf(name, sizeof name, "/vomarin-%016llx.sock",
                  static_cast<unsigned long long>(Fnv1a(key)));
    return folder + name;
}

InstanceMarker::InstanceMarker(const std::string& iniPath) : path_(PathFor(iniPath)) {}

InstanceMarker::~InstanceMarker() {
    // Only the copy that claimed the path removes it; one that merely called RaiseOther leaves the
    // holder's socket in place.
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
    // Succeeds once the connection is queued, before the other copy accepts it.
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
    // Set only after listen succeeded, so a failed Claim can be tried again.
    listener_ = fd;
    return true;
}

bool InstanceMarker::TakeRaiseRequest() {
    if (listener_ < 0) return false;
    bool asked = false;
    // Empties the queue, so three waiting callers give one true.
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
