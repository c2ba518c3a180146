/*
 * Reads a file or standard input wholly into memory, checking the size limit first against the
 * file's metadata, then against the bytes that arrive.
 */
#include "platform/shared/input_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/shared/confined_files.h"

namespace {

std::string Named(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInputBytes(const std::string& path, std::string& error,
                                                   uint64_t limit) {
    UniqueFd owned;
    int fd = STDIN_FILENO;
    if (path != "-") {
        owned = UniqueFd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (!owned) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        fd = owned.Get();
    }
    // Zeroed so that, if fstat fails, the mode matches neither a folder nor a regular file and
    // reading goes on without a size hint.
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot read " + Named(path) + ": it is a folder";
            return std::nullopt;
        }
        if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > limit) {
            error = Named(path) + " is larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
    }
    std::vector<uint8_t> bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(size_t(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + Named(path) + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        // Pipes and devices get no size check above, and a file can grow while being read. The
        // test comes before the insert and the limit is inclusive: with a limit of 10 and 8 bytes
        // held, 2 more are kept but 3 are refused.
        if (bytes.size() + size_t(n) > limit) {
            error = Named(path) + " is larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}
