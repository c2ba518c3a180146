#pragma once
#include <functional>
#include <string>

#include "app/player/player_sound.h"
#include "platform/window.h"

struct Machine;
class Preferences;

// How the desktop shows the picture, as the settings panel changes it (the
// preference values: scale-mode, filter, fullscreen).
struct DisplaySettings {
    std::string scaleMode = "fit";
    std::string filter = "nearest";
    bool fullScreen = false;
};

// What the settings panel reaches beyond the engine: the preferences file (null
// when the run has none; the panel then changes this run only), the player's
// volume over the sound output, and the window (no applyDisplay: a run without
// one, whose display values are only saved).
struct SettingsHooks {
    Preferences* prefs = nullptr;
    PlayerSound sound;
    DisplaySettings display;
    std::function<void(const DisplaySettings&)> applyDisplay;
};

// The settings panel over the paused game (Alt+O): the text speed, the
// reading assists' fast-forward factor, auto mode's delay, the skip of unseen
// text and whether the skip goes on after a choice, the master volume and
// mute, the picture's scale mode and filter, window or full screen, the
// interface language, and the engine's keys. Up and Down (or the pointer)
// select a setting; Left, Right, Return, a click or the wheel change it, a
// notice over the panel says what it is now, and the preferences file is
// written at once. Esc, a right click or Alt+O close it. Only the player's
// layer changes: the game sees none of it.

// Alt+O while no panel is open: opens the panel. True for that key: the game
// never sees it.
bool SettingsKeysTake(Machine& m, const WindowMessage& msg);
// Opens the panel; false while the game has no picture yet.
bool OpenSettingsPanel(Machine& m);
