#pragma once
#include "platform/window.h"

struct Machine;

// The keyboard in a choice or hot-spot menu: the arrow keys move the pointer
// to the next item in reading order (Down, Right) or the one before (Up,
// Left), Space selects as Return does. True when the key was taken: it then
// never reaches the game. Outside menus nothing is taken.
bool MenuKeysTake(Machine& m, const WindowMessage& msg);

// True while a task waits in a choice, hot-spot or paired menu.
bool MenuWaiting(const Machine& m);

// The same moves for a gamepad's d-pad: `step` +1 the next item, -1 the one before.
bool MoveMenuPointer(Machine& m, int step);
