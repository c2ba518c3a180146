#pragma once
#include <cstdint>

// How a key press reaches the window procedure on Windows.
struct KeyMessage {
    uint32_t vk = 0;         // the virtual-key code; 0 = a key Windows has no code for
    bool system = false;     // WM_SYSKEYDOWN: Alt held, F10, or Alt itself
    uint32_t character = 0;  // the WM_CHAR TranslateMessage adds for a non-text key; 0 = none
};

// SDL's key (keycode, scancode, modifier state) as Windows reports it. Letters
// and digits follow the keyboard layout, punctuation keys their position on a
// US keyboard, the number pad Num Lock.
KeyMessage TranslateKey(int32_t sdlKeycode, int sdlScancode, uint16_t sdlMod);
