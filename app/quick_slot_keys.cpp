#include "app/quick_slot_keys.h"

#include "app/engine_keys.h"
#include "app/slot_requests.h"
#include "app/snapshot_slots.h"
#include "platform/win32_ids.h"

bool QuickSlotKeysTake(Machine& m, const WindowMessage& msg) {
    // Alt+key: the context code says Alt is held.
    if (msg.message != win32::WM_SYSKEYDOWN || (msg.lParam & (1 << 29)) == 0) return false;
    const uint32_t vk = msg.wParam & 0xFF;
    if (vk != kQuickSaveKey && vk != kQuickLoadKey) return false;
    // A held key repeats; one press is one snapshot.
    if ((msg.lParam & (1 << 30)) != 0) return true;
    RequestSlot(m, {vk == kQuickSaveKey ? SlotRequest::Kind::Take : SlotRequest::Kind::Restore,
                    kQuickSlot, true});
    return true;
}
