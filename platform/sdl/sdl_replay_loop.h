#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/event_log.h"
#include "platform/replay/scripted_input.h"
#include "platform/replay/virtual_clock.h"
#include "platform/sdl/sdl_video.h"
#include "platform/window.h"

// The desktop message loop of a replayed run (--input without --headless): the
// picture goes through the real window and renderer, but time is the virtual
// clock and the player is the input file, delivered by the same ScriptedInput
// as the headless loop, so a playthrough shows the same pictures at the same
// virtual times on both. Frames run back to back. Of the window system only
// what keeps the window alive counts: expose repaints (WM_PAINT), a lost render
// device, and the close box (WM_CLOSE), which ends the replay as a player's
// close would. Real keys and the real pointer are ignored.
//
// Like the headless loop it owns the frame clock: the first DeliverOne after a
// frame begins the next one; AfterFrame counts frames for --max-frames and
// --max-time.
class SdlReplayLoop final : public EventLoop {
public:
    SdlReplayLoop(std::shared_ptr<SdlVideo> video, VirtualClock& clock, EventLog& log,
                  std::vector<InputEvent> events, RunLimits limits, int codepage, FileFaults* host);
    ~SdlReplayLoop() override;
    SdlReplayLoop(const SdlReplayLoop&) = delete;
    SdlReplayLoop& operator=(const SdlReplayLoop&) = delete;

    // Logs {"ev":"window",..} and {"ev":"title",..} as the headless loop does.
    std::unique_ptr<Window> CreateWindow(int clientWidth, int clientHeight,
                                         std::string_view titleBytes, int codepage,
                                         WindowProc proc) override;
    bool DeliverOne() override;
    bool QuitRequested() override;
    void AfterFrame(bool idle) override;

private:
    void BeginFrame();
    // Once per frame: the window system's events that matter to a replay.
    void PumpWindowSystem();
    bool Deliver(const WindowMessage& msg);

    std::shared_ptr<SdlVideo> video_;
    VirtualClock& clock_;
    EventLog& log_;
    ScriptedInput input_;
    RunLimits limits_;
    std::deque<WindowMessage> system_;  // from the window system, before the script's
    bool quit_ = false;
    bool limitReached_ = false;
    bool frameOpen_ = false;
    uint64_t framesRun_ = 0;
};
