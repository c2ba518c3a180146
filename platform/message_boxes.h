#pragma once
#include <cstdint>
#include <string_view>

#include "platform/win32_ids.h"

// MessageBoxA: a modal box. Caption and text are bytes of `codepage` (932 for the
// engine's own messages, the game's code page for the scripts' texts); the
// backend converts them. Returns the Win32 button id (win32::IDOK ...). While the
// box is open the backend keeps repainting the main window and delivering CD
// completion notices.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual int Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
                     bool hasOwner) = 0;
};

// The buttons of a box's button set (MB_OK ... MB_RETRYCANCEL), in order; the
// list ends with 0.
inline const int* BoxButtons(uint32_t flags) {
    static constexpr int kSets[6][4] = {
        {win32::IDOK, 0, 0, 0},
        {win32::IDOK, win32::IDCANCEL, 0, 0},
        {win32::IDABORT, win32::IDRETRY, win32::IDIGNORE, 0},
        {win32::IDYES, win32::IDNO, win32::IDCANCEL, 0},
        {win32::IDYES, win32::IDNO, 0, 0},
        {win32::IDRETRY, win32::IDCANCEL, 0, 0},
    };
    uint32_t type = flags & win32::MB_TYPEMASK;
    return kSets[type < 6 ? type : 0];
}

// The button a box returns when the player just confirms it: the first of its
// set, or the second or third with MB_DEFBUTTON2/3 (the first when the set is shorter).
inline int DefaultButtonOf(uint32_t flags) {
    const int* buttons = BoxButtons(flags);
    int index = int((flags & win32::MB_DEFMASK) >> 8);
    for (int i = 0; i <= index && i < 4; ++i)
        if (buttons[i] == 0) return buttons[0];
    return index < 3 ? buttons[index] : buttons[0];
}

inline bool BoxHasButton(uint32_t flags, int id) {
    for (const int* b = BoxButtons(flags); *b != 0; ++b)
        if (*b == id) return true;
    return false;
}
