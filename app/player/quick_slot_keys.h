#pragma once
#include "platform/window.h"

struct Machine;

// Alt+Q takes a snapshot into the quick slot, Alt+L goes back to it (after
// the engine's box asks, while a game runs). The keys only ask: the message
// loop carries the request out between two frames. True when the key was
// taken; it then never reaches the game.
bool QuickSlotKeysTake(Machine& m, const WindowMessage& msg);
