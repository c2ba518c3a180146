/*
 * Tests the paths held in a filled Options against the disk and stops at the first that fails,
 * with its message left in `error`. One helper serves files that are read, one folders that are
 * searched, one files written later; each passes an empty path as an option not given. Disk
 * queries use the error_code overloads, so a failed query shows up in a result, not as an
 * exception.
 */
#include "app/option_checks.h"

#include <filesystem>
#include <system_error>

#include "platform/shared/settings_system_import.h"
#include "platform/shared/utf8_file.h"

namespace {

namespace fs = std::filesystem;

bool InputFile(const char* option, const std::string& path, std::string& error) {
    if (path.empty()) return true;
    std::error_code ec;
    const fs::path file = FilePathUtf8(path);
    // The status is fetched once and serves both tests below; it follows symbolic links, so a link
    // to a regular file passes.
    fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) {
        error = std::string(option) + " " + path + ": no such file";
        return false;
    }
    // Must come before file_size, which has a dependable meaning only for regular files.
    if (!fs::is_regular_file(st)) {
        error = std::string(option) + " " + path + ": not a regular file";
        return false;
    }
    uint64_t size = fs::file_size(file, ec);
    // The limit itself still passes: 64 << 20 is 67108864 bytes, and one byte more is refused. The
    // shift by 20 turns it back into 64 for the message.
    if (ec || size > kLargestInputFile) {
        error = std::string(option) + " " + path + ": larger than " +
                std::to_string(kLargestInputFile >> 20) + " MB";
        return false;
    }
    return true;
}

bool Folder(const char* option, const std::string& path, std::string& error) {
    if (path.empty()) return true;
    std::error_code ec;
    if (!fs::is_directory(FilePathUtf8(path), ec)) {
        error = std::string(option) + " " + path + ": no such folder";
        return false;
    }
    return true;
}

// An output file is written later (at exit, at a time); its folder must be there now.
bool OutputFile(const char* option, const std::string& path, std::string& error) {
    if (path.empty() || path == "-") return true;
    const fs::path file = FilePathUtf8(path);
    fs::path parent = file.parent_path();
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        error = std::string(option) + " " + path + ": is a folder, not a file";
        return false;
    }
    // A bare name such as `out.png` has an empty parent and means the current folder, so there is
    // nothing to look up.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        error = std::string(option) + " " + path + ": the folder " + Utf8OfFilePath(parent) +
                " does not exist";
        return false;
    }
    return true;
}

}  // namespace

bool CheckOptionFiles(const Options& o, std::string& error) {
    if (!InputFile("--input", o.inputFile, error)) return false;
    // A value that names the system registry is no path, so it must skip the file test.
    if (!NamesSystemRegistry(o.importReg) && !InputFile("--import-reg", o.importReg, error))
        return false;
    if (!Folder("--font-dir", o.fontDir, error)) return false;
    if (!Folder("--cd-dir", o.cdDir, error)) return false;
    if (!OutputFile("--events", o.eventsFile, error)) return false;
    if (!OutputFile("--screenshot", o.screenshot, error)) return false;
    // The message carries the path, which tells repeated shots apart.
    for (const Options::TimedShot& shot : o.screenshotsAt)
        if (!OutputFile("--screenshot-at", shot.file, error)) return false;
    if (!OutputFile("--audio-out", o.audioOut, error)) return false;
    if (!OutputFile("--texthook", o.textHook, error)) return false;
    if (!OutputFile("--log", o.logFile, error)) return false;
    return true;
}
