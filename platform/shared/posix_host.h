#pragma once
#include "platform/host.h"
#include "platform/shared/confined_files.h"

// The host of both backends on Linux: the executable's path from the system,
// game names resolved and files written with the shared rules. Every file is
// opened below the folder its name was resolved in, by the kernel's rules: a
// link in a downloaded game cannot lead a read or a write out of the game's
// folders. A refusal is a missing file to the game, and one line on stderr.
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
    void SetDiagnostics(Diagnostics& diagnostics) override { diagnostics_ = &diagnostics; }

protected:
    // The stderr line of a refused open; `name` is the game's own name.
    void ReportRefusal(const char* what, std::string_view name, Refusal refusal) const;

private:
    int codepage_;
    GameFolders folders_;
    Diagnostics* diagnostics_ = nullptr;
};
