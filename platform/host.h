#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/diagnostics.h"

// A game file open for reading: its length and its bytes at any offset.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    virtual uint64_t Size() const = 0;
    // Fills `out` from `offset`; false when the file ends first or the read fails.
    virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

// The process's place in the file system and the single-instance marker.
class Host {
public:
    virtual ~Host() = default;
    // Full path of the running executable (from the system, never from argv).
    virtual std::string ExecutablePath() = 0;

    // The game folder's real path for a name a script or the .ini gives:
    // '\' separators become '/', each component matches an existing entry
    // case-insensitively (a missing last component keeps its case, so a new save
    // file can be created). Absolute names, names with a ".." component and
    // names longer than the engine's 259-byte buffer give none.
    virtual std::optional<std::string> ResolveName(std::string_view baseDirectory,
                                                   std::string_view name) = 0;

    // Opens the file `path` (a name ResolveName gave) for reading; null when it
    // is missing, is no regular file or cannot be opened. `name` is the game's
    // own name for the file (the headless backend can make the read of a named
    // file fail on purpose).
    virtual std::unique_ptr<ReadableFile> ReadFile(const std::string& path,
                                                   std::string_view name) = 0;

    // Writes `bytes` as the file `path` so that a crash or a full disk never leaves
    // a damaged file: a temporary file in the same folder, written, flushed and
    // renamed over the old one. `name` is the game's own name for the file (the
    // headless backend can make the write of a named file fail on purpose).
    virtual bool WriteFileAtomic(const std::string& path, std::string_view name,
                                 std::span<const uint8_t> bytes) = 0;

    // Single instance: true when another copy of this game has a window; that copy
    // is asked to come to the front.
    virtual bool RaiseOtherInstance() { return false; }
    // Marks this process as the one with a window (until the process ends).
    virtual void ClaimInstance() {}
    // Where the host tells the player what it refused (a link leading out of
    // the game folder, a FIFO named like a save); stderr until it is set.
    virtual void SetDiagnostics(Diagnostics& /*diagnostics*/) {}
};
