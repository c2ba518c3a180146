#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/window.h"
#include "text/text_state.h"

// The one-line text input box. Its line is drawn with plain black-on-white
// text straight into the slot's bitmap.
struct InputBox {
    uint16_t pendingCode = 0;  // high byte: a lead byte waiting for its trail
    int caret = 0;
    int shownCaret = -1;
    std::array<char, 256> text{};
    uint16_t x = 0, y = 0;
    uint16_t maxLength = 0;
    uint32_t blinkTime = 0;
    bool caretVisible = false;
    uint16_t caretOffset = 0;
    uint16_t boxHeight = 0, boxWidth = 0;
    bool active = false;
    bool redraw = false;
    RealizedFont* font = nullptr;  // the slot's font at opening time, or the default one
    uint8_t fontSlot = 0;
    uint16_t changedLeft = 0xFFFF, changedTop = 0xFFFF, changedRight = 0, changedBottom = 0;
};

// The line holds 255 bytes and its zero.
constexpr uint16_t kInputBoxLimit = 255;

bool OpenInputBox(Machine& m, uint8_t slot, uint8_t fontSlot, uint16_t x, uint16_t y,
                  uint16_t maxLength, std::string_view initial);
void CloseInputBox(Machine& m);
// True while a box is open and takes the keys.
bool InputBoxOpen(Machine& m);
// System close: the box goes without leaving its text behind.
void DestroyInputBox(Machine& m);
// One frame of the box; true when Return or Tab finished it.
bool StepInputBox(Machine& m);
struct InputBoxChanges {
    uint16_t x = 0, y = 0, width = 0, height = 0;
};
InputBoxChanges TakeInputBoxChanges(Machine& m);
// The frame's step of an open box, before the present: its edits, then what it
// changed reported to the display; a finished box closes.
void StepOpenInputBox(Machine& m);
// The main window procedure offers every message here first while a box is
// open; true = handled, the window procedure returns `result`.
bool InputBoxHandleMessage(Machine& m, const WindowMessage& msg, int32_t& result);
// Wait state 10.
void InputBoxWait(Machine& m);
