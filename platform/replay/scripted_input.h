#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/replay/file_faults.h"
#include "platform/replay/input_script.h"
#include "platform/window.h"

// The scripted player: the input file's events as the window messages a real
// window would receive between two frames. Both the headless loop and the
// desktop replay loop deliver through this, so a playthrough reaches the
// engine the same way whichever window shows it:
//   key      WM_KEYDOWN(vk), then the WM_CHAR TranslateMessage adds for that key
//            with no Shift and no Caps Lock (letters lower case, digits, space,
//            Backspace 8, Tab 9, Return 13, Esc 27, the number pad with Num Lock on)
//   move     WM_NCHITTEST with the screen point of client (x, y), then WM_MOUSEMOVE
//   lbutton  WM_NCHITTEST at the pointer, then WM_LBUTTONDOWN, or WM_LBUTTONDBLCLK
//   rbutton  when the same button went down less than 500 ms before within 2 px
//            (the 4x4 double-click rectangle) and that press was not itself the
//            second of a pair
//   key alt  WM_SYSKEYDOWN(vk) with the Alt context code (bit 29), no character
//   ctrl     WM_KEYDOWN / WM_KEYUP of VK_CONTROL
//   wheel    WM_MOUSEWHEEL, the turn (n x WHEEL_DELTA) in wParam's high word
//   text     WM_CHAR for the text's characters in the game's code page, one
//            character (one or two bytes) per frame; later events wait for the
//            last of them
//   pad      the gamepad messages of platform/gamepad.h: one pad, plugged in
//            from the start; `pad removed` pulls it out (its buttons then do
//            nothing) and `pad added` plugs it in again under a new id
//   close    WM_CLOSE, then WM_DESTROY (DefWindowProc destroys the window); the
//            run then ends
//   fail write NAME   arms the host's next write of NAME to fail
//   fail read NAME    arms the host's next read of NAME to fail
// Window messages wait, in order, until a window exists; `close`, `fail write`
// and `fail read` act even before one does. The pointer starts at client (0, 0) of the first
// window.
class ScriptedInput {
public:
    // `codepage`: the game's, for the `text` lines. `host` may be null (no
    // `fail write` nor `fail read` then).
    ScriptedInput(std::vector<InputEvent> events, int codepage, FileFaults* host);

    // Takes the next message for the window, turning the events due at `now`
    // (ms since the start) into messages as needed. `rect` is the window's outer
    // rectangle, which turns client points into screen points. With no window
    // only the events that need none are applied, and nothing is returned.
    bool Next(uint64_t now, bool hasWindow, const WindowRect& rect, WindowMessage& out);
    // After the message from Next went to the window: true when it was the last of
    // the player's close, so the window is gone and the run ends.
    bool CloseCompleted();

    // CreateWindow: messages made for an older window go nowhere.
    void WindowCreated();
    // DestroyWindow: what is still queued goes nowhere; a close in progress still
    // ends the run.
    void WindowDestroyed();
    // The engine moved the pointer (screen coordinates).
    void WarpPointer(int screenX, int screenY);

    // A live player's event (the web page's input), due at its `ms`, after
    // every event already given.
    void Append(InputEvent ev);

    // The player closed the window (or closed before there was one).
    bool Closed() const { return closed_; }

private:
    void Push(uint32_t message, uint32_t wParam, int32_t lParam);
    void Expand(const InputEvent& ev, const WindowRect& rect);
    bool ApplyWithoutWindow(const InputEvent& ev, bool hasWindow);
    void Advance();

    std::vector<InputEvent> events_;
    std::vector<bool> done_;
    size_t next_ = 0;  // first event not yet delivered
    int codepage_;
    FileFaults* host_;

    bool pointerPlaced_ = false;
    int pointerX_ = 0, pointerY_ = 0;  // screen coordinates
    struct Press {
        bool valid = false;
        bool right = false;
        uint64_t ms = 0;
        int x = 0, y = 0;
    } lastPress_;

    bool padPlugged_ = true;
    int32_t padId_ = 0;

    std::deque<WindowMessage> pending_;
    std::deque<std::string> typing_;  // the characters of a `text` line still to type
    bool typedThisRound_ = false;
    bool destroyAfterPending_ = false;
    bool closed_ = false;
};

// The character message a key-down adds (no Shift, no Caps Lock); 0 for none.
uint32_t CharacterForKey(uint32_t vk);
