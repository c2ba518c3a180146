#pragma once
#include <cstdint>
#include <string_view>
#include "platform/window.h"

struct Machine;
struct ShownMessage;

// The backlog over the game: the last messages, scrolled with the wheel, Up,
// Down, Page Up and Page Down; the wheel turned down past the end, Esc, a
// right click or Alt+B again close it. The game is paused meanwhile (see
// app/player/overlay.h).

// Every message ShowMessage starts, into the machine's backlog.
void NoteBacklogMessage(Machine& m, const ShownMessage& shown);
// The line of a choice menu the player chose, as "→ line" on the page that asked.
void NoteBacklogChoice(Machine& m, uint8_t task, uint8_t fontSlot, std::string_view text);
// Alt+B or the wheel turned up, while no panel is open: the backlog opens at
// its newest entry (when it has one). True for those messages: the game never
// sees them.
bool BacklogKeysTake(Machine& m, const WindowMessage& msg);
// Opens the backlog; false when it is empty.
bool OpenBacklog(Machine& m);
