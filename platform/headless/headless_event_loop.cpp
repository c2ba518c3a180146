/*
 * Runs a window and its messages without a display, from scripted input and a virtual clock. The
 * loop and its windows share one Core, which holds the id, procedure and rectangle of the single
 * live window. A frame is any number of DeliverOne calls closed by AfterFrame; whichever comes
 * first opens it and moves the clock once. When the input is closed or a run limit is reached,
 * QuitRequested turns true and DeliverOne hands out nothing more.
 */
#include "platform/headless/headless_event_loop.h"

#include "platform/headless/headless_host.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

struct HeadlessEventLoop::Core {
    VirtualClock& clock;
    EventLog& log;
    ScriptedInput input;
    RunLimits limits;

    // The live window; id 0 = none.
    uint64_t windowId = 0;
    // Counts up and is not reset, so an old HeadlessWindow cannot match the id of a newer one.
    uint64_t lastWindowId = 0;
    WindowProc proc;
    WindowRect rect;

    bool limitReached = false;
    // True from BeginFrame to AfterFrame; it keeps several DeliverOne calls within one clock step.
    bool frameOpen = false;
    uint64_t framesRun = 0;

    Core(VirtualClock& c, EventLog& l, std::vector<InputEvent> e, RunLimits lim, int cp,
         HeadlessHost* h)
        : clock(c), log(l), input(std::move(e), cp, h), limits(lim) {}

    bool DeliverOne() {
        WindowMessage msg;
        if (!input.Next(clock.Elapsed(), windowId != 0, rect, msg)) return false;
        WindowProc p = proc;  // the procedure may destroy the window
        if (p) p(msg);
        // Asked only after the procedure has run, so it still sees the message that completes the
        // close. Clearing the id then makes the caller's HeadlessWindow no longer live, and its
        // destructor leaves the input alone.
        if (input.CloseCompleted()) {
            windowId = 0;
            proc = nullptr;
        }
        return true;
    }
};

namespace {

class HeadlessWindow final : public Window {
public:
    // Shared ownership keeps Core alive for a window that outlives the loop.
    HeadlessWindow(std::shared_ptr<HeadlessEventLoop::Core> core, uint64_t id)
        : core_(std::move(core)), id_(id) {}
    ~HeadlessWindow() override {
        // DestroyWindow: messages still queued for this window go nowhere. A window
        // procedure that destroys the window itself on WM_CLOSE has already had its
        // WM_DESTROY; the player's close still ends the run.
        if (core_->windowId == id_) {
            core_->windowId = 0;
            core_->proc = nullptr;
            core_->input.WindowDestroyed();
        }
    }
    void SetTitle(std::string_view titleBytes, int codepage) override {
        core_->log.Record("title", {{"text", ToUtf8(titleBytes, codepage)}});
    }
    void MoveTo(int x, int y) override {
        if (!Live()) return;
        WindowRect& r = core_->rect;
        int w = r.right - r.left, h = r.bottom - r.top;
        // Right and bottom are rebuilt from the old size, so a move does not resize the window.
        r = {x, y, x + w, y + h};
        core_->log.Record("window_move", {{"x", x}, {"y", y}});
    }
    bool GetRect(WindowRect& out) override {
        if (!Live()) return false;
        out = core_->rect;
        return true;
    }
    void WarpPointer(int screenX, int screenY) override {
        core_->input.WarpPointer(screenX, screenY);
    }
    void SetCursor(CursorShape shape) override {
        core_->log.Record("cursor", {{"shape", shape == CursorShape::Wait ? "wait" : "arrow"}});
    }

private:
    bool Live() const { return core_->windowId == id_; }
    std::shared_ptr<HeadlessEventLoop::Core> core_;
    uint64_t id_;
};

}  // namespace

HeadlessEventLoop::HeadlessEventLoop(VirtualClock& clock, EventLog& log,
                                     std::vector<InputEvent> events, RunLimits limits, int codepage,
                                     HeadlessHost* host)
    : core_(std::make_shared<Core>(clock, log, std::move(events), limits, codepage, host)) {}

HeadlessEventLoop::~HeadlessEventLoop() = default;

std::unique_ptr<Window> HeadlessEventLoop::CreateWindow(int clientWidth, int clientHeight,
                                                        std::string_view titleBytes, int codepage,
                                                        WindowProc proc) {
    Core& c = *core_;
    // The newest window takes over as the live one. An older one still held fails the id
    // comparison, so destroying it later does not clear this one's procedure.
    c.windowId = ++c.lastWindowId;
    c.proc = std::move(proc);
    c.input.WindowCreated();
    // The rectangle covers the whole window: the client area plus a frame on both sides and, in
    // height, the caption.
    int outerW = clientWidth + 2 * win32::SM_CXDLGFRAME;
    int outerH = clientHeight + win32::SM_CYCAPTION + 2 * win32::SM_CYDLGFRAME;
    c.rect = {kDefaultLeft, kDefaultTop, kDefaultLeft + outerW, kDefaultTop + outerH};
    c.log.Record("window", {{"width", clientWidth}, {"height", clientHeight}});
    c.log.Record("title", {{"text", ToUtf8(titleBytes, codepage)}});
    return std::make_unique<HeadlessWindow>(core_, c.windowId);
}

void HeadlessEventLoop::Append(InputEvent ev) {
    core_->input.Append(std::move(ev));
}

void HeadlessEventLoop::BeginFrame() {
    // Both DeliverOne and AfterFrame call this, so a second call in the same frame must not move
    // the clock again.
    if (core_->frameOpen) return;
    core_->clock.BeginFrame();
    core_->frameOpen = true;
}

bool HeadlessEventLoop::DeliverOne() {
    // Once the run is over no further frame begins, so the exit is logged at the
    // last frame's time.
    if (QuitRequested()) return false;
    BeginFrame();
    return core_->DeliverOne();
}

bool HeadlessEventLoop::QuitRequested() {
    return core_->input.Closed() || core_->limitReached;
}

void HeadlessEventLoop::AfterFrame(bool /*idle*/) {
    BeginFrame();  // a frame that never asked for messages still moves the clock once
    core_->frameOpen = false;
    ++core_->framesRun;
    // Checked after counting, so the frame just finished is included; once set, limitReached stays
    // set.
    if (core_->limits.Reached(core_->framesRun, core_->clock.Elapsed())) core_->limitReached = true;
}

uint64_t HeadlessEventLoop::FramesRun() const {
    return core_->framesRun;
}
