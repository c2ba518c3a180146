#include "tools/lib/game_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/shared/confined_files.h"
#include "platform/shared/output_file.h"

namespace fs = std::filesystem;

namespace {

// In pieces, so a game's large archives never sit whole in memory.
bool CopyFile(const fs::path& from, const fs::path& to, std::string& error) {
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        error = "cannot read " + from.string() + ": " + std::strerror(errno);
        return false;
    }
    OutputFile out;
    if (!out.Open(to.string(), error)) return false;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(in.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + from.string() + ": " + std::strerror(errno);
            return false;  // `out` is abandoned: the earlier copy stays
        }
        if (n == 0) break;
        out.Write(std::span(chunk, size_t(n)));
    }
    return out.Commit(error);
}

bool CopyInto(const fs::path& from, const fs::path& to, const fs::path& skip, std::string& error) {
    if (!MakeOutputFolder(to.string(), error)) return false;
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& source = it->path();
        std::error_code same;
        if (fs::weakly_canonical(source, same) == skip) continue;  // OUTDIR inside GAME
        const fs::path target = to / source.filename();
        if (it->is_directory(ec)) {
            if (!CopyInto(source, target, skip, error)) return false;
        } else if (it->is_regular_file(ec)) {
            if (!CopyFile(source, target, error)) return false;
        }
    }
    if (ec) {
        error = "cannot read the folder " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool CopyFolderInto(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    if (!MakeOutputFolder(to, error)) return false;
    const fs::path skip = fs::weakly_canonical(to, ec);
    return CopyInto(from, to, skip, error);
}
