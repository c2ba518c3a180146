// The whole of one input the user named, on Windows: "-" is standard input
// (read as bytes, never as text), any other name the file (a pipe or a device
// read to its end).
#include <windows.h>

// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include "platform/shared/input_bytes.h"
#include "platform/windows/wide_text.h"

namespace {

std::string Named(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

std::string Why() {
    return "system error " + std::to_string(GetLastError());
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInputBytes(const std::string& path, std::string& error,
                                                   uint64_t limit) {
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    bool owned = false;
    if (path != "-") {
        h = CreateFileW(LongPathOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error = "cannot read " + path + ": " + Why();
            return std::nullopt;
        }
        owned = true;
    }
    struct Closer {
        HANDLE h;
        bool owned;
        ~Closer() {
            if (owned) CloseHandle(h);
        }
    } closer{h, owned};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            error = "cannot read " + Named(path) + ": it is a folder";
            return std::nullopt;
        }
        if ((uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow) > limit) {
            error = Named(path) + " is larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
            // A pipe whose writer has gone has ended, as a file does.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            error = "cannot read " + Named(path) + ": " + Why();
            return std::nullopt;
        }
        if (got == 0) break;
        if (bytes.size() + got > limit) {
            error = Named(path) + " is larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}
