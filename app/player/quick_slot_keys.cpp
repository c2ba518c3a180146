#include "app/player/quick_slot_keys.h"

#include "app/player/engine_keys.h"
#include "app/player/slot_requests.h"
#include "app/player/snapshot_slots.h"
#include "platform/win32_ids.h"

bool QuickSlotKeysTake(Machine& m, const WindowMessage& msg) {
    const bool save = IsAltKey(msg, kQuickSaveKey);
    if (!save && !IsAltKey(msg, kQuickLoadKey)) return false;
    if (IsKeyRepeat(msg)) return true;
    // A quick save replaces the quick slot without asking: that is what it is for.
    RequestSlot(m,
                {save ? SlotRequest::Kind::Take : SlotRequest::Kind::Restore, kQuickSlot, !save});
    return true;
}
