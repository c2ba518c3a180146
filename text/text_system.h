#pragma once
#include "text/text_state.h"

// Groups 2 and 4, their wait states, the message-record reset at task start and
// the input box's frame step.
void InstallText(Machine& m);
// SystemOpen's text part: EnumerateFaces, then CreateFontSlots.
void OpenText(Machine& m);
// SystemClose's text part: the input box goes without its text, then the face
// list and the font slots.
void CloseText(Machine& m);
