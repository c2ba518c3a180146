#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/player/backlog.h"
#include "audio/audio_state.h"
#include "gfx/gfx_state.h"
#include "platform/clock.h"
#include "text/input_box.h"
#include "text/text_state.h"
#include "vm/machine.h"

// Whole-engine snapshots: everything a frame depends on, taken and restored
// between two frames. The file format is described in docs/snapshot-format.md.

// Format 2 packs each bitmap's pixels and mask on their own; format 3 adds
// the backlog. Formats 1 and 2 are still read (their restore keeps the
// backlog the player has).
constexpr uint16_t kSnapshotVersion = 3;
constexpr uint16_t kOldestSnapshotVersion = 1;
// Nothing the engine holds comes near these; a larger count is a damaged file.
constexpr uint32_t kSnapshotFileLimit = 256u << 20;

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

struct SnapshotSlot {
    uint8_t visible = 0;
    int16_t dstX = 0, dstY = 0;
    uint16_t viewWidth = 0, viewHeight = 0;
    int16_t srcX = 0, srcY = 0;
    uint16_t logicalWidth = 0, logicalHeight = 0;
    std::unique_ptr<Bitmap> bitmap;
    int16_t wipeSource = -1;  // the slot holding the running wipe's source
};

struct SnapshotChannel {
    bool hasClip = false;
    uint8_t slot = 0;
    uint16_t entry = 0;
    uint16_t plays = 0;
    uint8_t state = 0;
    int32_t fadeMode = 0;
    uint16_t fadeValue = 0;
    int32_t volume = kChannelValueUnset, pan = kChannelValueUnset;
    uint32_t filled = 0;
    uint8_t fillRetries = 1;
    bool hasBuffer = false, playing = false, looping = false;
    uint64_t position = 0;
    int32_t bufferVolume = 0, bufferPan = 0;
};

// A parsed snapshot: every field checked, nothing of a machine touched yet.
struct SnapshotImage {
    SnapshotHeader header;

    std::array<TaskRecord, kTaskCount> tasks{};
    uint32_t activeMask = 0;
    uint8_t errorFlag = 0;
    uint16_t currentOpcode = 0, previousOpcode = 0;
    uint32_t randomState = 0;
    std::array<int32_t, kGlobalCount> globals{};
    std::array<StringVariable, kStringCount> strings{};
    uint32_t inputEvents = 0;
    int16_t mouseX = 0, mouseY = 0;
    std::array<std::string, kDataArchiveCount> dataArchives;
    std::array<std::optional<std::vector<uint8_t>>, kBlockSlotCount> blocks;

    bool systemOpen = false;
    std::string title;
    std::string discLabel;
    DisplayDevice display;
    std::vector<std::string> imageArchives;
    std::vector<SnapshotSlot> slots;
    uint8_t layerCount = 0, presentState = 0, surfacesLost = 0, fullScreenFlag = 0;
    DirtyRect dirty;
    int32_t runningWipe = -1;

    std::array<std::unique_ptr<FontSlot>, kFontSlotCount> fonts;
    std::array<bool, kFontSlotCount> fontRealized{};
    std::vector<FaceEntry> faces;
    std::array<HotspotMenu, kTaskCount> hotspots{};
    std::array<ChoiceMenu, kTaskCount> choices{};
    int32_t skipMode = 0;
    std::array<char, kTextBufferSize> drawBuffer{};
    std::unique_ptr<InputBox> inputBox;
    uint8_t inputBoxSlot = 0;
    std::array<char, 1024> inputResult{};

    bool deviceOpen = false, tablesCreated = false;
    std::vector<std::string> soundArchives;
    std::vector<SnapshotChannel> channels;
    uint32_t fadeDeadline = 0;
    bool hasCd = false;
    uint32_t cdDeviceId = 0;
    uint8_t cdTrack = 255;
    bool cdOpen = false;
    int32_t cdTrackCount = 0;
    uint16_t cdRepeats = 0;
    std::string cdLabel;
    bool cdPlaying = false;
    uint64_t cdFrames = 0;
    MixerVolume mixer;

    std::string keyPath;

    // Format 3 on: the messages read up to the snapshot, so the backlog shows
    // no line the restored game has not shown yet.
    std::deque<BacklogEntry> backlog;
    std::vector<uint32_t> backlogOpenPages;  // Backlog::OpenPagesBack
    std::array<bool, kTaskCount> waitedSinceMessage{};
};

// What names the running game: compared with a snapshot's header.
struct SnapshotGame {
    std::string name;  // the .ini's base name
    uint64_t archiveHash = 0;
};
// The script archive's hash, from the file the .ini names; 0 when it cannot be read.
uint64_t ScriptArchiveHash(Machine& m);

// The whole file for the machine as it is now (between two frames), in
// format `version` (an older one only for tests of reading it).
std::vector<uint8_t> TakeSnapshot(Machine& m, const SnapshotGame& game, uint64_t elapsedMs,
                                  uint16_t version = kSnapshotVersion);
// Parses and checks a file; `now` is the restoring clock, every deadline is
// made relative to it. False with `error` for a damaged, cut, newer or
// foreign file (`game` empty: any game).
bool ReadSnapshot(std::span<const uint8_t> file, uint32_t now, const SnapshotGame* game,
                  SnapshotImage& out, std::string& error);
// The header of a snapshot file, with the checks of ReadSnapshot up to the
// body's CRC (the body is not unpacked): what a list of slots shows.
bool ReadSnapshotHeader(std::span<const uint8_t> file, const SnapshotGame* game,
                        SnapshotHeader& out, std::string& error);
// Replaces the machine's state with the snapshot's. Every file the snapshot
// names is opened first: when one is missing the machine is left untouched
// and the result is false with `error` set.
bool ApplySnapshot(Machine& m, SnapshotImage& image, std::string& error);

// Reading and writing snapshot files (atomic writes).
bool WriteSnapshotFile(const std::string& path, std::span<const uint8_t> bytes);
bool ReadSnapshotFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// The engine's own version text, in every snapshot header.
extern const char* const kEngineVersion;
