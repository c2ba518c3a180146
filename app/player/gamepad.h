#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/gamepad.h"
#include "platform/window.h"

struct Machine;

// A d-pad direction held repeats as a held key does: first after this long,
// then at this pace (the platform's clock, so it goes on over a paused game).
inline constexpr uint32_t kPadRepeatDelayMs = 400;
inline constexpr uint32_t kPadRepeatEveryMs = 100;

// The buttons each plugged-in pad holds (bit n: PadButton n), by the pad's id,
// and the d-pad direction pressed last while it is held.
struct GamepadState {
    std::map<int32_t, uint32_t> held;
    struct Repeat {
        int32_t pad = 0;
        PadButton button = PadButton::DpadUp;
        uint32_t nextMs = 0;
    };
    std::optional<Repeat> repeat;
};

// The window procedure's look at a gamepad message (platform/gamepad.h): true
// when it was one; it never reaches the game as such. What the button stands
// for is done here or, when it is the window's own messages, left in
// `standsFor` for the window procedure to take as if the player had given them:
//   in a choice or hot-spot menu   d-pad: the pointer to the next item in
//                                  reading order (down, right) or the one
//                                  before (up, left); A: Return (select)
//   in a text input box            A: Return (the text as it stands)
//   elsewhere                      A: a left click at the pointer; d-pad up /
//                                  down: one notch of the mouse wheel
//   over the backlog or slot menu  d-pad: the arrow keys; A: Return
//   everywhere                     B: a right click; Start: Alt+B (the
//                                  backlog); right shoulder held: fast-forward
// A pad that is pulled out releases whatever it held.
bool GamepadTake(Machine& m, const WindowMessage& msg, std::vector<WindowMessage>& standsFor);

// Between two frames: a held d-pad direction whose repeat is due does what its
// press does again (`standsFor` as above).
void GamepadRepeat(Machine& m, std::vector<WindowMessage>& standsFor);
// Milliseconds until the next repeat is due (at least 1); none without one.
std::optional<uint32_t> GamepadRepeatDueInMs(Machine& m);
