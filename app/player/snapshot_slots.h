#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/snapshot.h"
#include "platform/codec/png_rgba.h"

struct Machine;

// The snapshot slots of one game: the quick slot (Alt+Q / Alt+L) and the
// numbered slots of the slot menu, each one file in the game's data folder,
// beside the messages seen and the other data the player's features keep.
inline constexpr int kQuickSlot = 0;
inline constexpr int kNumberedSlotCount = 9;  // slots 1 to 9

// What a list of slots shows of one slot.
struct SnapshotSlotInfo {
    int slot = 0;
    std::string file;       // the slot's path, whether it exists or not
    bool present = false;   // a file is there
    bool usable = false;    // it is an intact snapshot of this game
    std::string problem;    // why a present file is not usable
    SnapshotHeader header;  // when usable: the game, the time taken, the thumbnail PNG
    RgbaPicture thumbnail;  // the thumbnail decoded (empty when it has none)
};

class SnapshotSlots {
public:
    // No folder: every slot is refused with a reason (a headless run without --data-dir).
    SnapshotSlots() = default;
    // `folder` ends in '/'; `gameName` is the .ini's base name.
    SnapshotSlots(std::string folder, std::string gameName);

    bool HasFolder() const { return !folder_.empty(); }
    const std::string& Folder() const { return folder_; }
    // quick.snap, slot1.snap ... slot9.snap; empty for a slot out of range or without folder.
    std::string FileOf(int slot) const;

    // One slot, and every slot (the quick slot first), present or not.
    SnapshotSlotInfo Info(Machine& m, int slot) const;
    std::vector<SnapshotSlotInfo> List(Machine& m) const;

    // Between two frames only. Take writes the machine's snapshot into the slot
    // (atomically: the slot's previous file survives a failed write); Restore
    // replaces the running game with the slot's. False with `error` for a slot
    // out of range, no folder, a write that failed, a missing, damaged or
    // foreign file; after a failed restore the game goes on untouched.
    bool Take(Machine& m, int slot, uint64_t elapsedMs, std::string& error) const;
    bool Restore(Machine& m, int slot, std::string& error) const;

private:
    // The running game as snapshots name it; the script archive is hashed at
    // the first use, so a run that never uses a slot reads nothing more.
    SnapshotGame Game(Machine& m) const;
    bool Usable(int slot, std::string& error) const;

    std::string folder_;
    std::string gameName_;
    mutable std::optional<uint64_t> archiveHash_;
};
