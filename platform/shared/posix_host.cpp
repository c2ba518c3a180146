#include "platform/shared/posix_host.h"

#include <unistd.h>

#include <vector>

#include "platform/shared/host_files.h"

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

std::optional<std::string> PosixHost::ResolveName(std::string_view baseDirectory,
                                                  std::string_view name) {
    return ResolveGameName(baseDirectory, name, codepage_);
}

bool PosixHost::WriteFileAtomic(const std::string& path, std::string_view /*name*/,
                                std::span<const uint8_t> bytes) {
    return WriteFileReplacing(path, bytes);
}

std::unique_ptr<ReadableFile> PosixHost::ReadFile(const std::string& path,
                                                  std::string_view /*name*/) {
    return OpenFileForReading(path);
}
