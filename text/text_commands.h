#pragma once
// The text command handlers: groups 2 and 4 and the animated click wait of
// group 3. Declared from the rows of vm/commands/*.def whose home is text; the
// dispatchers are built from the same rows in engine/command_dispatch.cpp.
#include "text/text_state.h"

#define HOME_text(name) CommandResult name(Machine& m);
#include "vm/commands/declare_handlers.inc"
#undef HOME_text

// Wait states 2, 3, 5, 6 and 9 (4 is MessageReveal, 10 InputBoxWait).
void CursorClickWait(Machine& m);
void AnimatedClickWait(Machine& m);
void ChoiceWait(Machine& m);
void HotspotWait(Machine& m);
void MenuPairWait(Machine& m);
