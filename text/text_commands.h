#pragma once
#include "text/text_state.h"

// Every command of groups 2 and 4, named as in the command table.
#define COMMAND(op, name, ...) CommandResult name(Machine& m);
#include "vm/commands/group2.def"
#include "vm/commands/group4.def"
#undef COMMAND

CommandResult DispatchText(Machine& m, uint8_t low);
CommandResult DispatchMenus(Machine& m, uint8_t low);

// Wait states 2, 3, 5, 6 and 9 (4 is MessageReveal, 10 InputBoxWait).
void CursorClickWait(Machine& m);
void AnimatedClickWait(Machine& m);
void ChoiceWait(Machine& m);
void HotspotWait(Machine& m);
void MenuPairWait(Machine& m);
