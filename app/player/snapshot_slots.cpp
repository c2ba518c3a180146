/*
 * Maps slot numbers to files in one data folder and reads, writes and restores snapshots there.
 * Usable is the common gate: Info, Take and Restore pass it before they touch a file. Game
 * supplies the identity that snapshots are written with and checked against, and it caches the
 * archive's hash, which is why that member is mutable.
 */
#include "app/player/snapshot_slots.h"

#include <filesystem>
#include <system_error>

#include "engine/snapshot_start.h"
#include "platform/shared/game_data_folder.h"

SnapshotSlots::SnapshotSlots(std::string folder, std::string gameName)
    : folder_(std::move(folder)), gameName_(std::move(gameName)) {
    // FileOf joins by plain concatenation and needs the slash. An empty folder stays empty,
    // because that means there are no slots.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string SnapshotSlots::FileOf(int slot) const {
    if (folder_.empty() || slot < kQuickSlot || slot > kNumberedSlotCount) return "";
    // With the folder "data/", slot 3 gives "data/slot3.snap".
    return folder_ + (slot == kQuickSlot ? std::string("quick") : "slot" + std::to_string(slot)) +
           ".snap";
}

SnapshotGame SnapshotSlots::Game(Machine& m) const {
    if (!archiveHash_) {
        // A script archive that cannot be read now is tried again next time.
        uint64_t hash = ScriptArchiveHash(m);
        // Zero stands for a failed read and is not cached.
        if (hash == 0) return {gameName_, 0};
        archiveHash_ = hash;
    }
    return {gameName_, *archiveHash_};
}

bool SnapshotSlots::Usable(int slot, std::string& error) const {
    if (folder_.empty()) {
        error = "this run keeps no player data (no data folder; --data-dir names one)";
        return false;
    }
    if (slot < kQuickSlot || slot > kNumberedSlotCount) {
        error = "there is no snapshot slot " + std::to_string(slot);
        return false;
    }
    return true;
}

SnapshotSlotInfo SnapshotSlots::Info(Machine& m, int slot) const {
    SnapshotSlotInfo info;
    info.slot = slot;
    info.file = FileOf(slot);
    // Returns with present false but a reason set, which tells a refused slot from an empty one.
    if (!Usable(slot, info.problem)) return info;
    std::error_code ec;
    // With the error code, exists does not throw; a failed check counts as no file.
    info.present = std::filesystem::exists(info.file, ec);
    if (!info.present) {
        info.problem.clear();
        return info;
    }
    std::vector<uint8_t> bytes;
    const SnapshotGame game = Game(m);
    // The header is parsed only once the file has been read; whichever step fails leaves its
    // reason in problem and usable false.
    if (!ReadSnapshotFile(info.file, bytes, info.problem) ||
        !ReadSnapshotHeader(bytes, &game, info.header, info.problem))
        return info;
    info.usable = true;
    // A thumbnail that does not decode leaves the slot usable, without a picture.
    std::string ignored;
    if (!info.header.thumbnail.empty() &&
        !DecodePngRgba(info.header.thumbnail, info.thumbnail, ignored))
        info.thumbnail = RgbaPicture{};
    return info;
}

std::vector<SnapshotSlotInfo> SnapshotSlots::List(Machine& m) const {
    std::vector<SnapshotSlotInfo> all;
    // The quick slot is 0, so an entry's index equals its slot number, ten entries in all.
    for (int slot = kQuickSlot; slot <= kNumberedSlotCount; ++slot) all.push_back(Info(m, slot));
    return all;
}

bool SnapshotSlots::Take(Machine& m, int slot, uint64_t elapsedMs, std::string& error) const {
    if (!Usable(slot, error)) return false;
    if (!EnsureDataFolder(folder_)) {
        error = "the data folder " + folder_ + " cannot be made";
        return false;
    }
    const std::string file = FileOf(slot);
    if (!WriteSnapshotFile(file, TakeSnapshot(m, Game(m), elapsedMs))) {
        error = "the snapshot " + file + " cannot be written";
        return false;
    }
    return true;
}

bool SnapshotSlots::Restore(Machine& m, int slot, std::string& error) const {
    if (!Usable(slot, error)) return false;
    // Existence is not checked here; a missing file is left to RestoreSnapshotFile to report.
    return RestoreSnapshotFile(m, Game(m), FileOf(slot), error);
}
