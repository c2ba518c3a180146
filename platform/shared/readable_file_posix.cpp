// Game files read in place on POSIX systems: one open file serves every entry.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/shared/confined_files.h"
#include "platform/shared/host_files.h"

namespace {

// A regular file, read with pread so one open file serves every entry.
class PosixReadableFile final : public ReadableFile {
public:
    PosixReadableFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixReadableFile() override { ::close(fd_); }
    PosixReadableFile(const PosixReadableFile&) = delete;
    PosixReadableFile& operator=(const PosixReadableFile&) = delete;

    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) override {
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ReadableFile> ReadableFileOf(UniqueFd fd) {
    struct stat st;
    if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::make_unique<PosixReadableFile>(fd.Release(), uint64_t(st.st_size));
}

std::unique_ptr<ReadableFile> OpenFileForReading(const std::string& path) {
    // O_NONBLOCK: a pipe named like a game file must not hold the engine at open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return ReadableFileOf(std::move(fd));
}
