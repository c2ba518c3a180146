#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/win32_ids.h"

// The gamepad buttons the engine gives a meaning to, in the positions of a
// game controller's standard layout: A the lower face button, B the right one.
enum class PadButton : uint8_t {
    A,
    B,
    Start,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Back,  // Back, Select or View: the settings panel
};
inline constexpr int kPadButtonCount = 9;

// The buttons' names in input files and documentation, in PadButton order.
inline constexpr std::string_view kPadButtonNames[kPadButtonCount] = {
    "a", "b", "start", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "back",
};

inline std::optional<PadButton> PadButtonNamed(std::string_view name) {
    for (int i = 0; i < kPadButtonCount; ++i)
        if (kPadButtonNames[i] == name) return PadButton(i);
    return std::nullopt;
}

// Gamepads reach the window as the engine's private messages (numbers from
// WM_APP up, see platform/window.h), so they keep their order among the keys
// and clicks whichever backend made them. lParam is the pad's id: a number the
// backend gives a pad for as long as it stays plugged in.
//   button down / up   wParam the PadButton; no auto-repeat
//   removed            the pad was pulled out: whatever it held is released
inline constexpr uint32_t kPadButtonDownMessage = win32::WM_APP + 0x20;
inline constexpr uint32_t kPadButtonUpMessage = win32::WM_APP + 0x21;
inline constexpr uint32_t kPadRemovedMessage = win32::WM_APP + 0x22;

inline bool IsPadMessage(uint32_t message) {
    return message >= kPadButtonDownMessage && message <= kPadRemovedMessage;
}

// One axis of the left stick as two d-pad directions: a direction goes down
// when the stick passes half its travel that way and comes up below a quarter,
// so a stick held near the threshold does not chatter. Values run from -1 to
// 1 (SDL's -32768..32767 divided out; the Gamepad API's as they are).
class StickAxis {
public:
    StickAxis(PadButton negative, PadButton positive) : negative_(negative), positive_(positive) {}

    // The directions `value` lets go of and presses, in that order:
    // changed(button, down).
    template <class Changed>
    void Move(double value, Changed&& changed) {
        const bool negative = Held(negativeHeld_, -value), positive = Held(positiveHeld_, value);
        if (negativeHeld_ && !negative) changed(negative_, false);
        if (positiveHeld_ && !positive) changed(positive_, false);
        if (!negativeHeld_ && negative) changed(negative_, true);
        if (!positiveHeld_ && positive) changed(positive_, true);
        negativeHeld_ = negative;
        positiveHeld_ = positive;
    }

private:
    static bool Held(bool was, double towards) { return towards > (was ? 0.25 : 0.5); }

    PadButton negative_, positive_;
    bool negativeHeld_ = false, positiveHeld_ = false;
};

// The left stick's two axes as the d-pad's four directions.
struct LeftStick {
    StickAxis x{PadButton::DpadLeft, PadButton::DpadRight};
    StickAxis y{PadButton::DpadUp, PadButton::DpadDown};
};
