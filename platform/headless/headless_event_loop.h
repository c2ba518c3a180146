#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/event_log.h"
#include "platform/replay/input_script.h"
#include "platform/replay/scripted_input.h"
#include "platform/replay/virtual_clock.h"
#include "platform/window.h"

class HeadlessHost;

// The headless message loop. Frames run back to back on the virtual clock; the
// input file's events become the window messages a real window would receive
// (ScriptedInput says which).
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
    // `fail write` nor `fail read` then).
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

    // A live player's event, delivered like the input file's (the web page's input).
    void Append(InputEvent ev);

    // Begins the coming frame's clock if that has not happened yet.
    void BeginFrame();
    uint64_t FramesRun() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};
