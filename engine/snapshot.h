#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/player/backlog.h"
#include "engine/snapshot_body.h"
#include "engine/snapshot_io.h"
#include "platform/clock.h"

// Whole-engine snapshots: everything a frame depends on, taken and restored
// between two frames. The file format is described in docs/snapshot-format.md.

// Format 2 packs each bitmap's pixels and mask on their own; format 3 adds
// the backlog, format 4 the colour of its lines. Formats 1 and 2 are still
// read (their restore keeps the backlog the player has); format 3's lines
// come back without their colour.
constexpr uint16_t kSnapshotVersion = 4;
constexpr uint16_t kOldestSnapshotVersion = 1;
// Nothing the engine holds comes near this; a larger count is a damaged file.
constexpr uint32_t kSnapshotFileLimit = snapshot::kByteLimit;

// Which game a snapshot belongs to and when it was taken.
struct SnapshotHeader {
    uint16_t version = kSnapshotVersion;
    std::string engine;              // the engine's version text
    std::string game;                // the .ini's base name
    uint64_t archiveHash = 0;        // FNV-1a 64 of the script archive file
    uint64_t elapsedMs = 0;          // since the start of the run that took it
    LocalTime local;                 // the game's local time then
    std::vector<uint8_t> thumbnail;  // PNG, at most 160 x 120
};

// A snapshot file read into fresh states: every field checked, nothing of a
// running machine touched yet. ApplySnapshot moves them into the machine's.
// The states are read in place (what was read is noted by where it lies),
// so the whole stays where ReadSnapshot filled it.
struct SnapshotParts {
    SnapshotParts();
    ~SnapshotParts();
    SnapshotParts(const SnapshotParts&) = delete;
    SnapshotParts& operator=(const SnapshotParts&) = delete;

    SnapshotHeader header;
    snapshot::SystemRecord system;
    Platform none;                // the fresh machine has no devices
    std::unique_ptr<Machine> vm;  // the tasks, the variables, the blocks
    GfxState gfx;
    TextState text;
    snapshot::TextDevices textDevices;
    AudioState audio;
    snapshot::SoundDevices sound;
    SysState sys;
    Backlog backlog;      // format 3 on
    snapshot::Tape tape;  // what the reader read, for the restore to move in
    uint32_t now = 0;     // the clock the deadlines were made relative to

    bool SystemOpen() const { return system.open; }
};

// What names the running game: compared with a snapshot's header.
struct SnapshotGame {
    std::string name;  // the .ini's base name
    uint64_t archiveHash = 0;
};
// The script archive's hash, from the file the .ini names; 0 when it cannot be read.
uint64_t ScriptArchiveHash(Machine& m);

// The whole file for the machine as it is now (between two frames), in
// format `version` (an older one only for tests of reading it); empty when the
// system has not the memory to build it.
std::vector<uint8_t> TakeSnapshot(Machine& m, const SnapshotGame& game, uint64_t elapsedMs,
                                  uint16_t version = kSnapshotVersion);
// Parses and checks a file; `now` is the restoring clock, every deadline is
// made relative to it. False with `error` for a damaged, cut, newer or
// foreign file (`game` empty: any game), and for one whose pictures, masks,
// blocks and texts together would pass `budget` bytes (the game's memory
// budget), before any of them is made. `out` is made for this read.
bool ReadSnapshot(std::span<const uint8_t> file, uint32_t now, const SnapshotGame* game,
                  SnapshotParts& out, std::string& error, uint64_t budget = UINT64_MAX);
// The header of a snapshot file, with the checks of ReadSnapshot up to the
// body's CRC (the body is not unpacked): what a list of slots shows.
bool ReadSnapshotHeader(std::span<const uint8_t> file, const SnapshotGame* game,
                        SnapshotHeader& out, std::string& error);
// Replaces the machine's state with the snapshot's. Every file the snapshot
// names is opened first: when one is missing the machine is left untouched
// and the result is false with `error` set.
bool ApplySnapshot(Machine& m, SnapshotParts& parts, std::string& error);

// Reading and writing snapshot files (atomic writes).
bool WriteSnapshotFile(const std::string& path, std::span<const uint8_t> bytes);
bool ReadSnapshotFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// The engine's own version text, in every snapshot header.
extern const char* const kEngineVersion;
