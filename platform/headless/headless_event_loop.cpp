#include "platform/headless/headless_event_loop.h"

#include <cstdlib>
#include <deque>
#include <string>

#include "platform/codepage.h"
#include "platform/headless/headless_host.h"
#include "platform/win32_ids.h"

namespace {

// Double-click limits of a default Windows desktop: GetDoubleClickTime and the
// SM_CXDOUBLECLK x SM_CYDOUBLECLK rectangle centred on the first press.
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickHalf = 2;

// Mouse-message key state (MK_LBUTTON, MK_RBUTTON) while the button is down.
constexpr uint32_t kMkLButton = 0x0001;
constexpr uint32_t kMkRButton = 0x0002;

int32_t MakeLParam(int lo, int hi) {
    return int32_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}

// Key-down lParam: repeat count 1, the rest (scan code, flags) unused by the engine.
constexpr int32_t kKeyLParam = 1;

}  // namespace

uint32_t CharacterForKey(uint32_t vk) {
    switch (vk) {
        case win32::VK_BACK:
        case win32::VK_TAB:
        case win32::VK_RETURN:
        case win32::VK_ESCAPE:
        case win32::VK_SPACE:
            return vk;
        case 0x6A:
            return '*';  // the number pad's operators
        case 0x6B:
            return '+';
        case 0x6D:
            return '-';
        case 0x6E:
            return '.';
        case 0x6F:
            return '/';
        default:
            break;
    }
    if (vk >= '0' && vk <= '9') return vk;
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    if (vk >= 0x60 && vk <= 0x69) return vk - 0x60 + '0';  // number pad, Num Lock on
    return 0;
}

struct HeadlessEventLoop::Core {
    VirtualClock& clock;
    EventLog& log;
    std::vector<InputEvent> events;
    std::vector<bool> done;
    size_t next = 0;  // first event not yet delivered
    RunLimits limits;
    int codepage;
    HeadlessHost* host;

    // The live window; id 0 = none.
    uint64_t windowId = 0;
    uint64_t lastWindowId = 0;
    WindowProc proc;
    WindowRect rect;
    bool pointerPlaced = false;
    int pointerX = 0, pointerY = 0;  // screen coordinates

    struct Press {
        bool valid = false;
        bool right = false;
        uint64_t ms = 0;
        int x = 0, y = 0;
    } lastPress;

    std::deque<WindowMessage> pending;
    bool destroyAfterPending = false;
    bool quit = false;
    bool limitReached = false;
    bool frameOpen = false;
    uint64_t framesRun = 0;

    Core(VirtualClock& c, EventLog& l, std::vector<InputEvent> e, RunLimits lim, int cp,
         HeadlessHost* h)
        : clock(c), log(l), events(std::move(e)), limits(lim), codepage(cp), host(h) {
        done.assign(events.size(), false);
    }

    int ClientX(int screenX) const { return screenX - rect.left - win32::SM_CXDLGFRAME; }
    int ClientY(int screenY) const {
        return screenY - rect.top - win32::SM_CYCAPTION - win32::SM_CYDLGFRAME;
    }
    int ScreenX(int clientX) const { return clientX + rect.left + win32::SM_CXDLGFRAME; }
    int ScreenY(int clientY) const {
        return clientY + rect.top + win32::SM_CYCAPTION + win32::SM_CYDLGFRAME;
    }

    void Push(uint32_t message, uint32_t wParam, int32_t lParam) {
        pending.push_back({message, wParam, lParam});
    }

    void HitTest() { Push(win32::WM_NCHITTEST, 0, MakeLParam(pointerX, pointerY)); }

    // Turns one input event into the window's messages.
    void Expand(const InputEvent& ev) {
        if (!pointerPlaced) {
            pointerX = ScreenX(0);
            pointerY = ScreenY(0);
            pointerPlaced = true;
        }
        switch (ev.kind) {
            case InputKind::Key:
                Push(win32::WM_KEYDOWN, uint32_t(ev.vk), kKeyLParam);
                if (uint32_t ch = CharacterForKey(uint32_t(ev.vk)))
                    Push(win32::WM_CHAR, ch, kKeyLParam);
                break;
            case InputKind::Move:
                pointerX = ScreenX(ev.x);
                pointerY = ScreenY(ev.y);
                HitTest();
                Push(win32::WM_MOUSEMOVE, 0, MakeLParam(ev.x, ev.y));
                break;
            case InputKind::LButton:
            case InputKind::RButton: {
                bool right = ev.kind == InputKind::RButton;
                uint64_t since = ev.ms >= lastPress.ms ? ev.ms - lastPress.ms : 0;
                bool dbl = lastPress.valid && lastPress.right == right && since < kDoubleClickMs &&
                           std::abs(pointerX - lastPress.x) <= kDoubleClickHalf &&
                           std::abs(pointerY - lastPress.y) <= kDoubleClickHalf;
                if (dbl) {
                    lastPress.valid = false;  // a third press starts a new pair
                } else {
                    lastPress = {true, right, ev.ms, pointerX, pointerY};
                }
                uint32_t message = right ? (dbl ? win32::WM_RBUTTONDBLCLK : win32::WM_RBUTTONDOWN)
                                         : (dbl ? win32::WM_LBUTTONDBLCLK : win32::WM_LBUTTONDOWN);
                HitTest();
                Push(message, right ? kMkRButton : kMkLButton,
                     MakeLParam(ClientX(pointerX), ClientY(pointerY)));
                break;
            }
            case InputKind::Text:
                for (char b : FromUtf8(ev.text, codepage))
                    Push(win32::WM_CHAR, uint32_t(static_cast<unsigned char>(b)), 1);
                break;
            case InputKind::Close:
                Push(win32::WM_CLOSE, 0, 0);
                Push(win32::WM_DESTROY, 0, 0);
                destroyAfterPending = true;
                break;
            case InputKind::FailWrite:
                break;  // handled before expansion
        }
    }

    // Events that need no window: `fail write` and, with no window, `close`.
    bool ApplyWithoutWindow(const InputEvent& ev) {
        if (ev.kind == InputKind::FailWrite) {
            if (host) host->FailNextWrite(ev.text);
            return true;
        }
        if (ev.kind == InputKind::Close && windowId == 0) {
            quit = true;
            return true;
        }
        return false;
    }

    void Advance() {
        while (next < events.size() && done[next]) ++next;
    }

    bool DeliverPending() {
        if (pending.empty()) return false;
        WindowMessage msg = pending.front();
        pending.pop_front();
        WindowProc p = proc;  // the procedure may destroy the window
        if (p) p(msg);
        if (pending.empty() && destroyAfterPending) {
            destroyAfterPending = false;
            windowId = 0;
            proc = nullptr;
            quit = true;
        }
        return true;
    }

    bool DeliverOne() {
        if (windowId != 0 && DeliverPending()) return true;
        uint64_t now = clock.Elapsed();
        if (windowId == 0) {
            for (size_t i = next; i < events.size() && events[i].ms <= now; ++i)
                if (!done[i] && ApplyWithoutWindow(events[i])) done[i] = true;
            Advance();
            return false;
        }
        while (!quit && next < events.size() && events[next].ms <= now) {
            const InputEvent& ev = events[next];
            done[next] = true;
            Advance();
            if (!ApplyWithoutWindow(ev)) Expand(ev);
            if (DeliverPending()) return true;
        }
        return false;
    }
};

namespace {

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(std::shared_ptr<HeadlessEventLoop::Core> core, uint64_t id)
        : core_(std::move(core)), id_(id) {}
    ~HeadlessWindow() override {
        // DestroyWindow: messages still queued for this window go nowhere. A window
        // procedure that destroys the window itself on WM_CLOSE has already had its
        // WM_DESTROY; the player's close still ends the run.
        if (core_->windowId == id_) {
            if (core_->destroyAfterPending) core_->quit = true;
            core_->windowId = 0;
            core_->proc = nullptr;
            core_->pending.clear();
            core_->destroyAfterPending = false;
        }
    }
    void SetTitle(std::string_view titleBytes, int codepage) override {
        core_->log.Record("title", {{"text", ToUtf8(titleBytes, codepage)}});
    }
    void MoveTo(int x, int y) override {
        if (!Live()) return;
        WindowRect& r = core_->rect;
        int w = r.right - r.left, h = r.bottom - r.top;
        r = {x, y, x + w, y + h};
        core_->log.Record("window_move", {{"x", x}, {"y", y}});
    }
    bool GetRect(WindowRect& out) override {
        if (!Live()) return false;
        out = core_->rect;
        return true;
    }
    void WarpPointer(int screenX, int screenY) override {
        core_->pointerX = screenX;
        core_->pointerY = screenY;
        core_->pointerPlaced = true;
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
    c.windowId = ++c.lastWindowId;
    c.proc = std::move(proc);
    c.pending.clear();
    c.destroyAfterPending = false;
    int outerW = clientWidth + 2 * win32::SM_CXDLGFRAME;
    int outerH = clientHeight + win32::SM_CYCAPTION + 2 * win32::SM_CYDLGFRAME;
    c.rect = {kDefaultLeft, kDefaultTop, kDefaultLeft + outerW, kDefaultTop + outerH};
    c.log.Record("window", {{"width", clientWidth}, {"height", clientHeight}});
    c.log.Record("title", {{"text", ToUtf8(titleBytes, codepage)}});
    return std::make_unique<HeadlessWindow>(core_, c.windowId);
}

void HeadlessEventLoop::BeginFrame() {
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
    return core_->quit || core_->limitReached;
}

void HeadlessEventLoop::AfterFrame(bool /*idle*/) {
    BeginFrame();  // a frame that never asked for messages still moves the clock once
    core_->frameOpen = false;
    ++core_->framesRun;
    if (core_->limits.Reached(core_->framesRun, core_->clock.Elapsed())) core_->limitReached = true;
}

uint64_t HeadlessEventLoop::FramesRun() const {
    return core_->framesRun;
}
