#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "platform/gamepad.h"
#include "platform/window.h"

struct Machine;

// The buttons each plugged-in pad holds (bit n: PadButton n), by the pad's id.
struct GamepadState {
    std::map<int32_t, uint32_t> held;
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
