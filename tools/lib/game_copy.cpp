/*
 * Copies a folder tree file by file: CopyFolderInto makes the target and resolves its path,
 * CopyInto walks one folder and calls itself for subfolders, and CopyFile moves one file's bytes.
 * The resolved target travels down the walk as `skip`. The first failure fills `error` and stops
 * the walk; files copied before it stay.
 */
#include "tools/lib/game_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/shared/host_files.h"
#include "platform/shared/output_file.h"

namespace fs = std::filesystem;

namespace {

// In pieces, so a game's large archives never sit whole in memory.
bool CopyFile(const fs::path& from, const fs::path& to, std::string& error) {
    std::unique_ptr<ReadableFile> in = OpenFileForReading(from.string());
    if (!in) {
        error = "cannot read " + from.string() + ": it is not a regular file that can be read";
        return false;
    }
    OutputFile out;
    if (!out.Open(to.string(), error)) return false;
    uint8_t chunk[65536];
    for (uint64_t at = 0; at < in->Size();) {
        size_t n = size_t(std::min<uint64_t>(sizeof chunk, in->Size() - at));
        if (!in->ReadAt(at, std::span(chunk, n))) {
            error = "cannot read " + from.string() + ": " + std::strerror(EIO);
            return false;  // `out` is abandoned: the earlier copy stays
        }
        out.Write(std::span(chunk, n));
        at += n;
    }
    return out.Commit(error);
}

bool CopyInto(const fs::path& from, const fs::path& to, const fs::path& skip, std::string& error) {
    if (!MakeOutputFolder(to.string(), error)) return false;
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& source = it->path();
        std::error_code same;
        // Both sides are resolved paths, so the target is recognised through links too; if walked
        // into, it would be copied into itself.
        if (fs::weakly_canonical(source, same) == skip) continue;  // OUTDIR inside GAME
        const fs::path target = to / source.filename();
        if (it->is_directory(ec)) {
            if (!CopyInto(source, target, skip, error)) return false;
        } else if (it->is_regular_file(ec)) {
            if (!CopyFile(source, target, error)) return false;
        }
    }
    // The loop ends at the last item and also on an error, so only `ec` tells the two apart.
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
    // Resolved only once the folder exists: a missing relative path could stay relative and then
    // match nothing in the walk.
    const fs::path skip = fs::weakly_canonical(to, ec);
    return CopyInto(from, to, skip, error);
}
