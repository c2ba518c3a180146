#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/player/backlog.h"
#include "app/player/gamepad.h"
#include "app/player/notices.h"
#include "app/player/overlay.h"
#include "app/player/reading_assists.h"
#include "app/player/settings_panel.h"
#include "app/player/slot_requests.h"
#include "app/player/snapshot_slots.h"
#include "app/player/startup_explained.h"
#include "app/player/ui_texts.h"
#include "engine/main_window.h"
#include "engine/stop_handler.h"
#include "vm/machine.h"

// The state of the layers above the floors (the main window, the player's
// layer, group 5's buffers), owned by the engine (engine/engine.h).
struct AppState {
    // Null until SystemOpen; every other part of the shell reaches the window
    // through it (the engine below sees Machine::window).
    std::unique_ptr<MainWindow> mainWindow;
    // A restore keeps the open window when it can (the desktop player's own
    // window); without it a restore closes the system and opens it again.
    bool restoreKeepsWindow = false;
    // The message loop ends at its next pass (PostQuitMessage(0)).
    bool quitPosted = false;
    // Holds the frame when a debugger stopped the turns; null without one.
    StopHandler* stopHandler = nullptr;
    // Fast-forward, the skip of read text, auto mode.
    ReadingAssists assists;
    // The snapshot slots of this game, and what the player asked of them
    // (carried out between two frames).
    SnapshotSlots slots;
    std::optional<SlotRequest> slotRequest;
    // The messages read, for the backlog.
    Backlog backlog;
    // What the engine shows over the game: the open panel, the marks.
    OverlayState overlays;
    // The buttons the plugged-in gamepads hold.
    GamepadState gamepads;
    // The language of everything the engine adds (its boxes, panels, notices).
    UiLanguage uiLanguage = UiLanguage::English;
    // What the settings panel changes beyond the engine (preferences, window).
    SettingsHooks settings;
    // The short notice over the picture (quick save, screenshot, ...).
    NoticeState notice;
    // How a failed start-up is explained, and what failed.
    StartupExplaining startup;

    // Group 5's message-box buffers: caption and text, at most 1023 bytes each.
    std::array<char, 1024> messageCaption{};
    std::array<char, 1024> messageText{};
};

// App(m), the AppState of the engine that owns `m`, is in engine/engine.h.
