#pragma once
#include <cstdint>
#include <string>

#include "app/player/ui_texts.h"

struct Machine;

// A box of the engine's own (not the game's) in the player's language: its
// caption, its text (UTF-8 here) and its buttons in that language's code page.
// Gives the button pressed, as Machine::ShowBox does.
int EngineBox(Machine& m, const std::string& textUtf8, uint32_t flags,
              UiText caption = UiText::BoxCaption);
