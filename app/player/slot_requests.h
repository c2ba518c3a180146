#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"

struct Machine;

// What the player asked of the snapshot slots (the quick keys, the slot menu).
// A request only waits in AppState: the message loop carries it out between
// two frames, so a snapshot is never taken or restored inside a turn.
struct SlotRequest {
    enum class Kind { Take, Restore };
    Kind kind = Kind::Take;
    int slot = 0;
    // Asks through the engine's box first: a restore when a game is running
    // (what was played since the snapshot is lost), a take when the slot
    // already holds a snapshot (it is replaced).
    bool confirm = true;
};

// A snapshot's time as the boxes and the slot menu show it: YYYY-MM-DD HH:MM:SS.
std::string SnapshotTimeText(const LocalTime& t);

// Remembers the request; a later one in the same gap between frames replaces it.
void RequestSlot(Machine& m, const SlotRequest& request);

// The snapshot slots of this game in `folder` (empty: none, every request is
// refused); before the first frame.
void SetUpSnapshotSlots(Machine& m, const std::string& folder, const std::string& gameName);

// Between two frames: the waiting request, if any, with its boxes and stderr
// lines. A refusal (no folder, no snapshot in the slot, a damaged or foreign
// file, a failed write) shows a box and one stderr line and the game goes on
// untouched. `elapsedMs`: since the run began, for the snapshot's header.
void CarryOutSlotRequest(Machine& m, uint64_t elapsedMs);
