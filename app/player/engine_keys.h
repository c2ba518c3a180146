#pragma once
#include <cstdint>

#include "platform/win32_ids.h"
#include "platform/window.h"

// The letters of the engine's own Alt keys. Alt+letter is a system key the
// games of this engine never saw, so the engine can take these without a
// script noticing. Each feature that handles one adds its row to
// app/player/hotkeys.h when it lands.
inline constexpr uint32_t kReadSkipKey = 'S';   // skip of read text
inline constexpr uint32_t kAutoModeKey = 'A';   // auto mode
inline constexpr uint32_t kBacklogKey = 'B';    // open the backlog
inline constexpr uint32_t kQuickSaveKey = 'Q';  // snapshot into the quick slot
inline constexpr uint32_t kQuickLoadKey = 'L';  // restore the quick slot
inline constexpr uint32_t kSlotMenuKey = 'M';   // the menu of snapshot slots
inline constexpr uint32_t kSettingsKey = 'O';   // the settings panel (options)

// Alt+`vk` went down: a system key whose context code says Alt is held.
inline bool IsAltKey(const WindowMessage& msg, uint32_t vk) {
    return msg.message == win32::WM_SYSKEYDOWN && (msg.lParam & (1 << 29)) != 0 &&
           (msg.wParam & 0xFF) == vk;
}
// A held key's repeat: one press is one toggle, one snapshot, one panel.
inline bool IsKeyRepeat(const WindowMessage& msg) {
    return (msg.lParam & (1 << 30)) != 0;
}
