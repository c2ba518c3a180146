#pragma once
// What the machine must know of the world above it, in two small structs the
// layers above fill: the main window's input and the pace the player set.
// Commands and the turns read and change them without reaching up.
#include <cstdint>

class Window;

// The machine's view of its main window: whether one exists (SystemOpen to
// SystemClose), the platform window it shows (null while none), the key and
// button presses gathered for the next frame (InputEvents) and the pointer's
// client position (MousePosition).
struct MainWindowState {
    bool exists = false;
    Window* handle = nullptr;  // owned by the engine's MainWindow
    uint32_t inputEvents = 0;
    int16_t mouseX = 0, mouseY = 0;
};

// The pace the player's reading assists set, so the scripts see nothing but
// the inputs and flags they already know: the player's skip, ORed into the
// scripts' SkipMode; how far the game clock, which timed waits, reveals,
// wipes, fades and blinks count, has run ahead of the platform clock while
// fast-forwarding; and auto mode's delay, after which a click wait whose text
// is complete ends by itself. The player's text speed scales a gradual
// reveal's steps (100: exactly as the script set them; 0: at once).
struct PlayerPace {
    bool skip = false;
    uint32_t clockLead = 0;
    bool autoAdvance = false;
    uint32_t autoBaseMs = 0;
    uint32_t autoPerCharacterMs = 0;
    uint32_t textSpeedPercent = 100;
};

// A reveal step the script set (ms) at the player's text speed. At 100 (and
// at 0, where the reveal completes without waiting) it is the script's own.
inline uint32_t PlayerRevealMs(const PlayerPace& pace, uint32_t scriptedMs) {
    if (pace.textSpeedPercent == 100 || pace.textSpeedPercent == 0) return scriptedMs;
    return uint32_t(uint64_t(scriptedMs) * 100 / pace.textSpeedPercent);
}
