// What the output writer does alike on every system: moving it, the text
// form of a write, a whole file at once. The opens and the commit are the
// system's (output_file.cpp, platform/windows/output_file_windows.cpp).
#include <utility>

#include "platform/shared/output_file.h"

OutputFile::OutputFile(OutputFile&& other) noexcept {
    *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        Abandon();
        fd_ = std::move(other.fd_);
        direct_ = other.direct_;
        failed_ = other.failed_;
        writeErrno_ = other.writeErrno_;
        named_ = std::move(other.named_);
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, std::string());
    }
    return *this;
}

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Write(std::string_view text) {
    return Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    OutputFile out;
    if (!out.Open(path, error)) return false;
    out.Write(bytes);
    return out.Commit(error);
}
