#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/event_log.h"
#include "platform/headless/input_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/window.h"

class HeadlessHost;

// The headless message loop. Frames run back to back on the virtual clock; the
// input file's events become the window messages a real window would receive:
//   key      WM_KEYDOWN(vk), then the WM_CHAR TranslateMessage adds for that key
//            with no Shift and no Caps Lock (letters lower case, digits, space,
//            Backspace 8, Tab 9, Return 13, Esc 27, the number pad with Num Lock on)
//   move     WM_NCHITTEST with the screen point of client (x, y), then WM_MOUSEMOVE
//   lbutton  WM_NCHITTEST at the pointer, then WM_LBUTTONDOWN, or WM_LBUTTONDBLCLK
//   rbutton  when the same button went down less than 500 ms before within 2 px
//            (the 4x4 double-click rectangle) and that press was not itself the
//            second of a pair
//   text     one WM_CHAR per byte of the text in the game's code page
//   close    WM_CLOSE, then WM_DESTROY (DefWindowProc destroys the window); the
//            run then ends
//   fail write NAME   arms the host's next write of NAME to fail
// Window messages wait, in order, until a window exists; `close` and `fail write`
// act even before one does. The pointer starts at client (0, 0) of the first window.
//
// The loop owns the frame clock: the first DeliverOne after a frame (or before the
// first) begins the next frame (VirtualClock::BeginFrame), so the events due at
// that frame's clock are the ones delivered before it runs. AfterFrame must be
// called after every frame; it counts frames for --max-frames and --max-time.
class HeadlessEventLoop final : public EventLoop {
public:
    // The window's outer top-left corner when created (a CW_USEDEFAULT placement).
    static constexpr int kDefaultLeft = 32;
    static constexpr int kDefaultTop = 32;

    // `codepage`: the game's, for the `text` lines. `host` may be null (no
    // `fail write` then).
    HeadlessEventLoop(VirtualClock& clock, EventLog& log, std::vector<InputEvent> events,
                      RunLimits limits, int codepage, HeadlessHost* host);
    ~HeadlessEventLoop() override;

    // Logs {"ev":"window","width":..,"height":..} and {"ev":"title","text":..}.
    std::unique_ptr<Window> CreateWindow(int clientWidth, int clientHeight,
                                         std::string_view titleBytes, int codepage,
                                         WindowProc proc) override;
    bool DeliverOne() override;
    bool QuitRequested() override;
    void AfterFrame(bool idle) override;

    // Begins the coming frame's clock if that has not happened yet.
    void BeginFrame();
    uint64_t FramesRun() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

// The character message a key-down adds (no Shift, no Caps Lock); 0 for none.
uint32_t CharacterForKey(uint32_t vk);
