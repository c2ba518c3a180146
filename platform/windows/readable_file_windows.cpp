// Game files read in place on Windows: reads at an offset of the file's own
// handle, so one open file serves every entry (as pread does elsewhere).
#include <windows.h>

// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <memory>

#include "platform/shared/confined_files.h"
#include "platform/shared/host_files.h"
#include "platform/windows/wide_text.h"

namespace {

// Turns an open descriptor into a ReadableFile whose reads carry their own offset.
// OpenFileForReading opens a path and passes the descriptor to ReadableFileOf, which accepts disk
// files that are not folders and notes the size once; the object then owns the descriptor. ReadAt
// does not rely on a position left by an earlier read, so entries can be read in whatever order.
class WindowsReadableFile final : public ReadableFile {
public:
    WindowsReadableFile(UniqueFd fd, uint64_t size) : fd_(std::move(fd)), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) override {
        HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_.Get()));
        size_t done = 0;
        while (done < out.size()) {
            OVERLAPPED at{};
            // The 64-bit offset is split into two words: 5 GiB gives OffsetHigh 1 and Offset
            // 0x40000000.
            uint64_t from = offset + done;
            at.Offset = DWORD(from & 0xFFFFFFFFu);
            at.OffsetHigh = DWORD(from >> 32);
            DWORD chunk = DWORD(std::min<size_t>(out.size() - done, 1u << 30)), got = 0;
            // The request is met in full or fails: reaching the end of the file early returns
            // false, and out may then be partly filled.
            if (!ReadFile(h, out.data() + done, chunk, &got, &at) || got == 0) return false;
            done += got;
        }
        return true;
    }

private:
    UniqueFd fd_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ReadableFile> ReadableFileOf(UniqueFd fd) {
    if (!fd) return nullptr;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd.Get()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    uint64_t size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    return std::make_unique<WindowsReadableFile>(std::move(fd), size);
}

std::unique_ptr<ReadableFile> OpenFileForReading(const std::string& path) {
    HANDLE h = CreateFileW(LongPathOf(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), O_RDONLY | O_BINARY);
    // On failure the handle still belongs to this function; on success closing the descriptor
    // closes it.
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    return ReadableFileOf(UniqueFd(fd));
}
