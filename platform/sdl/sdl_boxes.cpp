#include "platform/sdl/sdl_boxes.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/codepage.h"

int EscapeButtonOf(uint32_t flags) {
    if (BoxHasButton(flags, win32::IDCANCEL)) return win32::IDCANCEL;
    if ((flags & win32::MB_TYPEMASK) == win32::MB_OK) return win32::IDOK;
    return 0;
}

const char* ButtonLabel(int id) {
    switch (id) {
        case win32::IDOK:
            return "OK";
        case win32::IDCANCEL:
            return "Cancel";
        case win32::IDABORT:
            return "Abort";
        case win32::IDRETRY:
            return "Retry";
        case win32::IDIGNORE:
            return "Ignore";
        case win32::IDYES:
            return "Yes";
        case win32::IDNO:
            return "No";
        default:
            return "?";
    }
}

int SdlBoxes::Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
                   bool hasOwner) {
    std::string caption8 = ToUtf8(caption, codepage);
    std::string text8 = ToUtf8(text, codepage);
    int defaultId = DefaultButtonOf(flags);
    int escapeId = EscapeButtonOf(flags);

    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const int* b = BoxButtons(flags); *b != 0; ++b) {
        Uint32 bflags = 0;
        if (*b == defaultId) bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (*b == escapeId) bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({bflags, *b, ButtonLabel(*b)});
    }

    Uint32 kind = 0;
    switch (flags & win32::MB_ICONMASK) {
        case win32::MB_ICONHAND:
            kind = SDL_MESSAGEBOX_ERROR;
            break;
        case win32::MB_ICONEXCLAMATION:
            kind = SDL_MESSAGEBOX_WARNING;
            break;
        case win32::MB_ICONASTERISK:
        case win32::MB_ICONQUESTION:
            kind = SDL_MESSAGEBOX_INFORMATION;
            break;
        default:
            break;
    }

    SDL_MessageBoxData data{};
    data.flags = kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = hasOwner ? owner_ : nullptr;
    data.title = caption8.c_str();
    data.message = text8.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();

    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption8.c_str(), text8.c_str());
        return defaultId;
    }
    if (pressed < 0) return escapeId != 0 ? escapeId : defaultId;
    return BoxHasButton(flags, pressed) ? pressed : defaultId;
}
