#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/win32_ids.h"

// The main window's title until the game sets one (scripts may rely on it
// being there); the desktop shows the game's name instead (SdlVideo).
inline constexpr char kDefaultWindowTitle[] = "Vomarin Window";

// A window message with Win32 numbering (win32_ids.h), as MainWindowProc sees it.
struct WindowMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

// The desktop's own keys reach the window as the engine's private messages
// (numbers from WM_APP up, which no game script sees): Alt+Enter asks the
// game's display to change mode, so the state the scripts read follows.
// The gamepads' messages are WM_APP + 0x20 and on (platform/gamepad.h).
constexpr uint32_t kToggleFullScreenMessage = win32::WM_APP + 1;

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Whether a screen point is over the window's outer rectangle (caption and
// frame included): only then does the window get its hit test, so a pointer
// that leaves keeps the window's last MousePosition.
inline bool OverWindow(const WindowRect& r, int screenX, int screenY) {
    return screenX >= r.left && screenX < r.right && screenY >= r.top && screenY < r.bottom;
}

enum class CursorShape { Arrow, Wait };

// The one top-level window (USER32). Its outer rectangle follows the nominal
// frame metrics of win32_ids.h, so the engine's client-coordinate formulas are exact.
class Window {
public:
    virtual ~Window() = default;
    virtual void SetTitle(std::string_view titleBytes, int codepage) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual bool GetRect(WindowRect& out) = 0;
    virtual void WarpPointer(int screenX, int screenY) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    virtual void Raise() {}
};

// Receives every message the backend makes for the window, in order.
using WindowProc = std::function<int32_t(const WindowMessage&)>;

// The message loop's source of window messages.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Creates the window with the client size and title; null when it cannot be made.
    virtual std::unique_ptr<Window> CreateWindow(int clientWidth, int clientHeight,
                                                 std::string_view titleBytes, int codepage,
                                                 WindowProc proc) = 0;
    // PeekMessage: takes one pending message for the window and delivers it
    // through its WindowProc. False when nothing was waiting.
    virtual bool DeliverOne() = 0;
    // True once the player asked to quit (close box, Alt+F4) or the run must end.
    virtual bool QuitRequested() = 0;
    // Called after a frame: `idle` is true when the frame presented nothing and
    // ran no command, so the backend may wait for input or about a millisecond.
    virtual void AfterFrame(bool idle) = 0;
};
