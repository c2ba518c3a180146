#pragma once
#include "platform/host.h"

// The host of both backends on Linux: the executable's path from the system,
// game names resolved and files written with the shared rules.
class PosixHost : public Host {
public:
    // The game's code page: its file names are converted from it.
    explicit PosixHost(int codepage = 936) : codepage_(codepage) {}
    std::string ExecutablePath() override;
    std::optional<std::string> ResolveName(std::string_view baseDirectory,
                                           std::string_view name) override;
    std::unique_ptr<ReadableFile> ReadFile(const std::string& path, std::string_view name) override;
    bool WriteFileAtomic(const std::string& path, std::string_view name,
                         std::span<const uint8_t> bytes) override;

private:
    int codepage_;
};
