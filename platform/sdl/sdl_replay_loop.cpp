/*
 * Feeds the game recorded input under a virtual clock, while the real window system contributes
 * only paint, close, quit and lost-device events. BeginFrame opens a frame once, from DeliverOne
 * or at the latest from AfterFrame, and that moves the clock and drains SDL's queue; AfterFrame
 * closes the frame and checks the run limits. DeliverOne hands out queued system messages before
 * recorded input. The shared SdlVideo holds the live window's id and procedure, and liveId 0 means
 * there is none.
 */
#include "platform/sdl/sdl_replay_loop.h"

#include <SDL.h>

#include "platform/sdl/sdl_window.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

SdlReplayLoop::SdlReplayLoop(std::shared_ptr<SdlVideo> video, VirtualClock& clock, EventLog& log,
                             std::vector<InputEvent> events, RunLimits limits, int codepage,
                             FileFaults* host)
    : video_(std::move(video)),
      clock_(clock),
      log_(log),
      input_(std::move(events), codepage, host),
      limits_(limits) {
    video_->onDestroyed = [this] {
        system_.clear();
        input_.WindowDestroyed();
    };
    video_->onWarp = [this](int x, int y) { input_.WarpPointer(x, y); };
    video_->replayLog = &log_;
}

// The video is shared and may outlive this loop. Its callbacks capture this, so they must be
// removed before the members they use are gone.
SdlReplayLoop::~SdlReplayLoop() {
    video_->onDestroyed = nullptr;
    video_->onWarp = nullptr;
    video_->replayLog = nullptr;
}

std::unique_ptr<Window> SdlReplayLoop::CreateWindow(int clientWidth, int clientHeight,
                                                    std::string_view titleBytes, int codepage,
                                                    WindowProc proc) {
    std::string title = ToUtf8(titleBytes, codepage);
    if (!video_->ShowWindow(clientWidth, clientHeight, title)) return nullptr;
    // A fresh id tells this window from any earlier one, and clearing system_ keeps messages
    // queued before it from reaching its procedure. When ShowWindow fails, the id, procedure and
    // queue stay as they were.
    video_->liveId = ++video_->lastId;
    video_->proc = std::move(proc);
    system_.clear();
    input_.WindowCreated();
    log_.Record("window", {{"width", clientWidth}, {"height", clientHeight}});
    log_.Record("title", {{"text", title}});
    return std::make_unique<SdlWindow>(video_, video_->liveId);
}

void SdlReplayLoop::BeginFrame() {
    if (frameOpen_) return;
    clock_.BeginFrame();
    frameOpen_ = true;
    PumpWindowSystem();
}

void SdlReplayLoop::PumpWindowSystem() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (video_->window == nullptr || video_->liveId == 0 ||
                    e.window.windowID != SDL_GetWindowID(video_->window))
                    break;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    system_.push_back({win32::WM_PAINT, 0, 0});
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    system_.push_back({win32::WM_CLOSE, 0, 0});
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                video_->lost = true;
                if (video_->liveId != 0) system_.push_back({win32::WM_PAINT, 0, 0});
                break;
            default:
                break;  // the player of a replay is the input file
        }
    }
}

bool SdlReplayLoop::Deliver(const WindowMessage& msg) {
    WindowProc proc = video_->proc;  // the procedure may destroy the window
    if (proc) proc(msg);
    return true;
}

bool SdlReplayLoop::DeliverOne() {
    if (QuitRequested()) return false;
    BeginFrame();
    if (!system_.empty() && video_->liveId != 0) {
        // Copied and popped before delivery, because the procedure may destroy the window and
        // onDestroyed clears system_.
        WindowMessage msg = system_.front();
        system_.pop_front();
        return Deliver(msg);
    }
    WindowRect rect;
    bool hasWindow = video_->liveId != 0 && video_->OuterRect(rect);
    WindowMessage msg;
    if (!input_.Next(clock_.Elapsed(), hasWindow, rect, msg)) return false;
    Deliver(msg);
    // Checked after delivery, since the procedure runs first. With liveId at 0, later calls
    // deliver no system messages and report no window to input_.
    if (input_.CloseCompleted() && video_->liveId != 0) {
        // DefWindowProc destroyed the window at the player's close.
        video_->liveId = 0;
        video_->proc = nullptr;
        video_->HideWindow();
    }
    return true;
}

bool SdlReplayLoop::QuitRequested() {
    return quit_ || input_.Closed() || limitReached_;
}

void SdlReplayLoop::AfterFrame(bool /*idle*/) {
    BeginFrame();  // a frame that never asked for messages still moves the clock once
    frameOpen_ = false;
    // Counted before the check, so the limits include the frame that has just ended.
    ++framesRun_;
    if (limits_.Reached(framesRun_, clock_.Elapsed())) limitReached_ = true;
}
