#pragma once
#include <string>
#include <string_view>

#include "engine/snapshot.h"
#include "script/game_location.h"

struct Machine;

// --restore: the usual start-up (the .ini and the script archive, so the game
// can be checked), then the snapshot in place of entry 0. A damaged or foreign
// snapshot shows its box and a stderr line; the result is then false.
bool StartFromSnapshot(Machine& m, const GameLocation& game, std::string_view note,
                       const std::string& path);

// Reads, checks and applies the snapshot file `path` of the game `id`, between
// two frames, and logs the restore. False with `error` (the machine untouched)
// for a missing, damaged or foreign file.
bool RestoreSnapshotFile(Machine& m, const SnapshotGame& id, const std::string& path,
                         std::string& error);

// The box and the stderr line of a snapshot that cannot be restored.
void RefuseSnapshot(Machine& m, const std::string& path, const std::string& why);
