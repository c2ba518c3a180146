#pragma once
#include "platform/window.h"

struct Machine;

// The menu of snapshot slots over the paused game (Alt+M): the quick slot and
// slots 1 to 9, each with its thumbnail and the time it was taken. Up and
// Down (or the pointer, or the wheel) select a slot; Return, Space or a click
// goes back to its snapshot (after the engine's box asks), S takes a snapshot
// of the game into it; Esc, a right click or Alt+M close the menu. What it
// asks is carried out between two frames.

// Alt+M while no panel is open: opens the menu. True for that key: the game
// never sees it.
bool SlotMenuKeysTake(Machine& m, const WindowMessage& msg);
// Opens the menu; false while the game has no picture yet.
bool OpenSlotMenu(Machine& m);
