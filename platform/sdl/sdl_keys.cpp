/*
 * Turns one SDL key press into the virtual-key code, system flag and extra character that Windows
 * would report. TranslateKey takes letters and digits from the layout's keycode first, then asks
 * NumberPadKey, and last PositionKey, which goes by scancode alone. Both helpers answer 0 for a
 * key they do not know: from the first it passes the key on, from the second it is the final
 * result. Nothing is kept between calls.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

#include "platform/win32_ids.h"

namespace {

uint32_t NumberPadKey(SDL_Scancode sc, bool numLock) {
    using namespace win32;
    // With Num Lock off the number pad is the cursor block, as on Windows.
    static constexpr uint8_t kNavigation[10] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                                VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
    // SDL numbers the pad keys 1 to 9 in a row, so the offset plus 1 is the digit: the 7 key gives
    // n = 7, hence VK_NUMPAD0 + 7 or kNavigation[7], VK_HOME. SDL puts 0 after 9, so it needs its
    // own case below.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
        int n = sc - SDL_SCANCODE_KP_1 + 1;
        return numLock ? VK_NUMPAD0 + n : kNavigation[n];
    }
    switch (sc) {
        case SDL_SCANCODE_KP_0:
            return numLock ? VK_NUMPAD0 : kNavigation[0];
        case SDL_SCANCODE_KP_PERIOD:
            return numLock ? VK_DECIMAL : VK_DELETE;
        case SDL_SCANCODE_KP_ENTER:
            return VK_RETURN;
        case SDL_SCANCODE_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDL_SCANCODE_KP_PLUS:
            return VK_ADD;
        case SDL_SCANCODE_KP_MINUS:
            return VK_SUBTRACT;
        case SDL_SCANCODE_KP_DIVIDE:
            return VK_DIVIDE;
        default:
            return 0;
    }
}

uint32_t PositionKey(SDL_Scancode sc) {
    using namespace win32;
    switch (sc) {
        case SDL_SCANCODE_BACKSPACE:
            return VK_BACK;
        case SDL_SCANCODE_TAB:
            return VK_TAB;
        case SDL_SCANCODE_RETURN:
            return VK_RETURN;
        case SDL_SCANCODE_ESCAPE:
            return VK_ESCAPE;
        case SDL_SCANCODE_SPACE:
            return VK_SPACE;
        // Left and right share one code, as in the wParam of Windows key messages.
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return VK_SHIFT;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return VK_CONTROL;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return VK_MENU;
        case SDL_SCANCODE_PAUSE:
            return VK_PAUSE;
        case SDL_SCANCODE_CAPSLOCK:
            return VK_CAPITAL;
        case SDL_SCANCODE_PAGEUP:
            return VK_PRIOR;
        case SDL_SCANCODE_PAGEDOWN:
            return VK_NEXT;
        case SDL_SCANCODE_END:
            return VK_END;
        case SDL_SCANCODE_HOME:
            return VK_HOME;
        case SDL_SCANCODE_LEFT:
            return VK_LEFT;
        case SDL_SCANCODE_UP:
            return VK_UP;
        case SDL_SCANCODE_RIGHT:
            return VK_RIGHT;
        case SDL_SCANCODE_DOWN:
            return VK_DOWN;
        case SDL_SCANCODE_PRINTSCREEN:
            return VK_SNAPSHOT;
        case SDL_SCANCODE_INSERT:
            return VK_INSERT;
        case SDL_SCANCODE_DELETE:
            return VK_DELETE;
        case SDL_SCANCODE_LGUI:
            return VK_LWIN;
        case SDL_SCANCODE_RGUI:
            return VK_RWIN;
        case SDL_SCANCODE_APPLICATION:
            return VK_APPS;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return VK_NUMLOCK;
        case SDL_SCANCODE_SCROLLLOCK:
            return VK_SCROLL;
        case SDL_SCANCODE_SEMICOLON:
            return VK_OEM_1;
        case SDL_SCANCODE_EQUALS:
            return VK_OEM_PLUS;
        case SDL_SCANCODE_COMMA:
            return VK_OEM_COMMA;
        case SDL_SCANCODE_MINUS:
            return VK_OEM_MINUS;
        case SDL_SCANCODE_PERIOD:
            return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH:
            return VK_OEM_2;
        case SDL_SCANCODE_GRAVE:
            return VK_OEM_3;
        case SDL_SCANCODE_LEFTBRACKET:
            return VK_OEM_4;
        case SDL_SCANCODE_BACKSLASH:
            return VK_OEM_5;
        case SDL_SCANCODE_RIGHTBRACKET:
            return VK_OEM_6;
        case SDL_SCANCODE_APOSTROPHE:
            return VK_OEM_7;
        default:
            break;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    // Reached when the layout's keycode is not a to z, as with a Cyrillic letter: the key then
    // counts as the US letter at its place, so the scancode of Q, 16 after A, gives 'Q'.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    // On AZERTY the unshifted top row yields signs such as '&', which is no digit keycode, so that
    // key becomes '1' here.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    return 0;
}

}  // namespace

// The digit test leaves out the pad's digit keys: one whose keycode is a plain digit would
// otherwise skip NumberPadKey and ignore Num Lock.
KeyMessage TranslateKey(int32_t sdlKeycode, int sdlScancode, uint16_t sdlMod) {
    using namespace win32;
    const SDL_Scancode sc = SDL_Scancode(sdlScancode);
    KeyMessage k;
    // Letters and digits carry the layout's meaning (an AZERTY 'A' is VK 'A');
    // everything else goes by the key's place.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z')
        k.vk = uint32_t(sdlKeycode - 'a' + 'A');
    else if (sdlKeycode >= '0' && sdlKeycode <= '9' &&
             !(sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0))
        k.vk = uint32_t(sdlKeycode);
    else if (uint32_t pad = NumberPadKey(sc, (sdlMod & KMOD_NUM) != 0))
        k.vk = pad;
    else
        k.vk = PositionKey(sc);

    const bool alt = (sdlMod & KMOD_ALT) != 0;
    // VK_MENU is tested besides the modifier, so Alt itself counts even when sdlMod does not hold
    // it. A system key returns with character 0: Alt+Enter gives VK_RETURN without 0x0D.
    k.system = alt || k.vk == VK_F10 || k.vk == VK_MENU;
    if (k.system) return k;

    // TranslateMessage's characters for the keys that make no text input.
    const bool ctrl = (sdlMod & KMOD_CTRL) != 0;
    // The switch is on the virtual key, so the pad's Enter gets the same characters as the main
    // one.
    switch (k.vk) {
        case VK_BACK:
            k.character = ctrl ? 0x7F : 0x08;
            break;
        case VK_TAB:
            k.character = ctrl ? 0 : 0x09;
            break;
        case VK_RETURN:
            k.character = ctrl ? 0x0A : 0x0D;
            break;
        case VK_ESCAPE:
            k.character = 0x1B;
            break;
        default:
            // Ctrl with a letter gives its control code (Ctrl+A = 1).
            if (ctrl && k.vk >= 'A' && k.vk <= 'Z') k.character = k.vk - 'A' + 1;
            break;
    }
    return k;
}
