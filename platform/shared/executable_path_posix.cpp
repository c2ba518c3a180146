// Where the running program is, as Linux tells it.
#include <unistd.h>

#include <vector>

#include "platform/shared/posix_host.h"

std::string PosixHost::ExecutablePath() {
    // The link's target can be longer than any fixed buffer; grow until it fits.
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (size_t(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
        if (buffer.size() >= (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}
