#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gamepad.h"

// What the desktop's own message box does with its buttons, apart from any
// drawing: the Win32 button set of the MB_ type in Windows order, the focus
// (which starts on the MB_DEFBUTTONn button), and the answer a key, a click or
// the close box gives.
//   Return, Space          press the focused button
//   Esc, the close box     Cancel where the set has one, OK for a lone OK;
//                          nothing for Yes/No and Abort/Retry/Ignore, which
//                          need a real choice
//   Tab, Right, Down       focus the next button (round)
//   Shift+Tab, Left, Up    focus the previous one
//   a gamepad              A as Return, B as Esc, the d-pad as the arrow keys
class BoxButtonSet {
public:
    explicit BoxButtonSet(uint32_t flags);

    const std::vector<int>& Ids() const { return ids_; }
    int Focus() const { return focus_; }  // an index into Ids()
    int FocusedId() const { return ids_[size_t(focus_)]; }
    // The button Esc and the close box answer; 0 when the set has none.
    int EscapeId() const { return escapeId_; }

    // A key-down: the button id it answers, or 0 (the focus may have moved).
    int OnKey(uint32_t vk, bool shift);
    // A gamepad button going down: A is Return, B Esc, the d-pad the arrow keys.
    int OnPad(PadButton button);
    // The close box: the answer, or 0 when the box stays open.
    int OnClose() const { return escapeId_; }
    // A click on button `index`: its id (0 for an index outside the set).
    int OnClick(int index);

private:
    std::vector<int> ids_;
    int focus_ = 0;
    int escapeId_ = 0;
};

// A button's label in UTF-8: in the language of the box's code page where the
// words are simple (932 Japanese, 936 Chinese), else English.
std::string BoxButtonLabel(int id, int codepage);
