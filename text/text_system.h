#pragma once
#include "text/text_state.h"

// SystemOpen's text part: EnumerateFaces, then CreateFontSlots.
void OpenText(Machine& m);
// SystemClose's text part: the input box goes without its text, then the face
// list and the font slots.
void CloseText(Machine& m);
