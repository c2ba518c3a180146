#pragma once
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/replay/file_faults.h"
#include "platform/shared/posix_host.h"

// The headless host: every game-file write is logged as
//   {"ev":"file_write","name":..,"ok":0|1}
// and a `fail write NAME` line of the input file makes the next write of that
// name fail as on a full disk (the old file stays as it was); `fail read NAME`
// makes the next read of that name fail as a missing file does. Names compare
// without regard to ASCII case, with '\' and '/' the same, as the game's file
// system would see them.
class HeadlessHost final : public PosixHost, public FileFaults {
public:
    // `codepage` is the game's: its file names are shown in the log in UTF-8.
    HeadlessHost(EventLog& log, int codepage)
        : PosixHost(codepage), log_(log), codepage_(codepage) {}

    // Arms one failure for the next write of `utf8Name`; several arm several.
    void FailNextWrite(std::string_view utf8Name) override;

    // Arms one failure for the next read of `utf8Name`; several arm several.
    void FailNextRead(std::string_view utf8Name) override;

    std::unique_ptr<ReadableFile> ReadFile(const std::string& path, std::string_view name) override;
    bool WriteFileAtomic(const std::string& path, std::string_view name,
                         std::span<const uint8_t> bytes) override;

private:
    EventLog& log_;
    int codepage_;
    std::vector<std::string> pendingFailures_;      // writes, normalised names
    std::vector<std::string> pendingReadFailures_;  // reads, normalised names
};

// The form two game-file names are compared in: ASCII lower case, '/' separators.
std::string NormalizeGameName(std::string_view utf8Name);
