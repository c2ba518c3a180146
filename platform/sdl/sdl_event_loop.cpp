#include "platform/sdl/sdl_event_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/sdl/sdl_instance.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_preedit.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {

// Double-click limits of a default Windows desktop: GetDoubleClickTime and the
// SM_CXDOUBLECLK x SM_CYDOUBLECLK rectangle centred on the first press.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickHalf = 2;

// An idle game looks for window events this often.
constexpr uint32_t kIdlePollMs = 10;

// A second copy's request is looked at this often.
constexpr uint32_t kInstancePollMs = 100;

// Key lParam: repeat count 1, the scan code, bit 30 for a key that was down already.
int32_t KeyLParam(const SDL_KeyboardEvent& k) {
    uint32_t l = 1u | (uint32_t(k.keysym.scancode & 0xFF) << 16);
    if (k.repeat) l |= 1u << 30;
    return int32_t(l);
}

}  // namespace

SdlEventLoop::SdlEventLoop() : video_(std::make_shared<SdlVideo>()) {
    video_->beforePoll = [this] { gamepads_.Poll(); };
}

SdlEventLoop::~SdlEventLoop() {
    video_->beforePoll = nullptr;
}

std::unique_ptr<Window> SdlEventLoop::CreateWindow(int clientWidth, int clientHeight,
                                                   std::string_view titleBytes, int codepage,
                                                   WindowProc proc) {
    codepage_ = codepage;
    if (!video_->ShowWindow(clientWidth, clientHeight,
                            video_->ShownTitle(ToUtf8(titleBytes, codepage))))
        return nullptr;
    video_->liveId = ++video_->lastId;
    video_->proc = std::move(proc);
    pending_.clear();
    lastPress_ = {};
    gamepads_.WindowShown();
    return std::make_unique<SdlWindow>(video_, video_->liveId);
}

void SdlEventLoop::Push(uint32_t message, uint32_t wParam, int32_t lParam) {
    if (video_->liveId != 0) pending_.push_back({message, wParam, lParam});
}

void SdlEventLoop::PointerPositions(int wx, int wy, int32_t& screen, int32_t& client) const {
    // The window's points through the picture's scaling to the game's client area.
    int px = 0, py = 0;
    video_->WindowToPicture(wx, wy, px, py);
    client = win32::MakeLParam(px, py);
    if (video_->fullScreen) {
        // Full screen: the client area is the picture at the screen's origin.
        screen = client;
        return;
    }
    int cx = 0, cy = 0;
    video_->ClientOrigin(cx, cy);
    screen = win32::MakeLParam(cx + px, cy + py);
}

bool SdlEventLoop::TakeEngineKey(const SDL_KeyboardEvent& key) {
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    const bool printScreen = key.keysym.sym == SDLK_PRINTSCREEN;
    if (!(alt && enter) && !printScreen) return false;
    takenScancode_ = key.keysym.scancode;
    dropText_ = true;  // no WM_CHAR for the Enter either
    if (key.repeat) return true;
    if (printScreen)
        screenshotAsked_ = true;
    else
        Push(kToggleFullScreenMessage, 0, 0);
    return true;
}

bool SdlEventLoop::PointerOverWindow(int wx, int wy) const {
    if (video_->fullScreen || video_->window == nullptr) return true;
    int w = 0, h = 0;
    SDL_GetWindowSize(video_->window, &w, &h);
    // The outer rectangle in client coordinates: the nominal frame and caption around the client.
    WindowRect outer{-win32::SM_CXDLGFRAME, -(win32::SM_CYCAPTION + win32::SM_CYDLGFRAME),
                     w + win32::SM_CXDLGFRAME, h + win32::SM_CYDLGFRAME};
    return OverWindow(outer, wx, wy);
}

void SdlEventLoop::Translate(const SDL_Event& e) {
    if (gamepads_.Translate(e, [this](uint32_t message, uint32_t wParam, int32_t lParam) {
            Push(message, wParam, lParam);
        }))
        return;
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (video_->window == nullptr || e.window.windowID != SDL_GetWindowID(video_->window))
                break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    video_->Layout();
                    Push(win32::WM_PAINT, 0, 0);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    Push(win32::WM_PAINT, 0, 0);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    Push(win32::WM_CLOSE, 0, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys held now are released where the window never hears it.
                    Push(win32::WM_KILLFOCUS, 0, 0);
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The picture is gone: the next presentation restores the device.
            video_->lost = true;
            Push(win32::WM_PAINT, 0, 0);
            break;
        case SDL_KEYDOWN: {
            if (TakeEngineKey(e.key)) break;
            KeyMessage k = TranslateKey(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
            dropText_ = k.system;
            if (k.vk == 0) break;
            int32_t lParam = KeyLParam(e.key);
            if (k.system) {
                if (e.key.keysym.mod & KMOD_ALT) lParam |= 1 << 29;  // the context code
                Push(win32::WM_SYSKEYDOWN, k.vk, lParam);
                // DefWindowProc: Alt+F4 is the system menu's Close.
                if (k.vk == win32::VK_F1 + 3 && (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat)
                    Push(win32::WM_CLOSE, 0, 0);
                break;
            }
            Push(win32::WM_KEYDOWN, k.vk, lParam);
            if (k.character != 0) Push(win32::WM_CHAR, k.character, lParam);
            break;
        }
        case SDL_KEYUP: {
            // The release of a key the engine took is the engine's too.
            if (e.key.keysym.scancode == takenScancode_) {
                takenScancode_ = SDL_SCANCODE_UNKNOWN;
                break;
            }
            KeyMessage k = TranslateKey(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
            if (k.vk == 0) break;
            int32_t lParam =
                int32_t(1u | (uint32_t(e.key.keysym.scancode & 0xFF) << 16) | (3u << 30));
            Push(k.system ? win32::WM_SYSKEYUP : win32::WM_KEYUP, k.vk, lParam);
            break;
        }
        case SDL_TEXTEDITING:
        case SDL_TEXTEDITING_EXT:
            // The composition string is drawn over the picture, not sent as text.
            if (ForwardTextEditing(video_->preedit, e)) Push(win32::WM_PAINT, 0, 0);
            break;
        case SDL_TEXTINPUT: {
            // Committed text ends the composition.
            if (video_->preedit && video_->preedit->End()) Push(win32::WM_PAINT, 0, 0);
            if (dropText_) break;
            for (char b : FromUtf8(e.text.text, codepage_))
                Push(win32::WM_CHAR, uint32_t(static_cast<unsigned char>(b)), 1);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // The class cursor, the arrow, comes back as soon as the pointer moves.
            if (video_->waitShown && video_->arrow) {
                SDL_SetCursor(video_->arrow);
                video_->waitShown = false;
            }
            int32_t screen = 0, client = 0;
            PointerPositions(e.motion.x, e.motion.y, screen, client);
            // A drag that leaves the window still reports motion; Windows hit-tests
            // the window only while the pointer is over its outer rectangle.
            if (PointerOverWindow(e.motion.x, e.motion.y)) Push(win32::WM_NCHITTEST, 0, screen);
            uint32_t keys = ((e.motion.state & SDL_BUTTON_LMASK) ? win32::MK_LBUTTON : 0) |
                            ((e.motion.state & SDL_BUTTON_RMASK) ? win32::MK_RBUTTON : 0);
            Push(win32::WM_MOUSEMOVE, keys, client);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) break;
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            notches = std::clamp(notches, -100, 100);
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            int32_t screen = 0, client = 0;
            PointerPositions(mx, my, screen, client);
            // The turn in wParam's high word, the pointer's screen point in lParam.
            Push(win32::WM_MOUSEWHEEL, win32::WheelWParam(notches), screen);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint8_t button = e.button.button;
            if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT) break;
            bool right = button == SDL_BUTTON_RIGHT;
            int32_t screen = 0, client = 0;
            PointerPositions(e.button.x, e.button.y, screen, client);
            int sx = int16_t(screen & 0xFFFF), sy = int16_t((uint32_t(screen) >> 16) & 0xFFFF);
            Push(win32::WM_NCHITTEST, 0, screen);
            if (e.type == SDL_MOUSEBUTTONUP) {
                Push(right ? win32::WM_RBUTTONUP : win32::WM_LBUTTONUP, 0, client);
                break;
            }
            uint32_t now = e.button.timestamp;
            bool dbl = lastPress_.valid && lastPress_.button == button &&
                       now - lastPress_.ms < kDoubleClickMs &&
                       std::abs(sx - lastPress_.x) <= kDoubleClickHalf &&
                       std::abs(sy - lastPress_.y) <= kDoubleClickHalf;
            if (dbl)
                lastPress_.valid = false;  // a third press starts a new pair
            else
                lastPress_ = {true, button, now, sx, sy};
            uint32_t message = right ? (dbl ? win32::WM_RBUTTONDBLCLK : win32::WM_RBUTTONDOWN)
                                     : (dbl ? win32::WM_LBUTTONDBLCLK : win32::WM_LBUTTONDOWN);
            Push(message, right ? win32::MK_RBUTTON : win32::MK_LBUTTON, client);
            break;
        }
        default:
            break;
    }
}

void SdlEventLoop::PollInstance() {
    if (!marker_) return;
    uint32_t now = SDL_GetTicks();
    if (now - lastInstancePoll_ < kInstancePollMs) return;
    lastInstancePoll_ = now;
    if (marker_->TakeRaiseRequest() && video_->window && video_->liveId != 0) {
        SDL_RestoreWindow(video_->window);
        SDL_RaiseWindow(video_->window);
    }
}

bool SdlEventLoop::DeliverOne() {
    if (!video_->ready) return false;
    PollInstance();
    if (video_->beforePoll) video_->beforePoll();
    for (;;) {
        if (!pending_.empty()) {
            WindowMessage msg = pending_.front();
            pending_.pop_front();
            WindowProc proc = video_->proc;  // the procedure may destroy the window
            if (proc) proc(msg);
            return true;
        }
        // Asking the window system costs more than an idle frame itself, so
        // while the game is idle it asks every kIdlePollMs instead of every
        // frame; input then waits less than a screen refresh.
        uint32_t now = SDL_GetTicks();
        if (idleSkip_ && now - lastEmptyPoll_ < kIdlePollMs) return false;
        SDL_Event e;
        if (!SDL_PollEvent(&e)) {
            lastEmptyPoll_ = now;
            return false;
        }
        Translate(e);
    }
}

void SdlEventLoop::AfterFrame(bool idle) {
    idleSkip_ = idle;
    if (!idle) return;
    // An idle game waits for the next event or until the machine's next
    // deadline, whichever comes first; the event is kept for the next frame.
    SDL_Event e;
    uint32_t sleep = std::max<uint32_t>(idleSleepMs_, 1);
    // The test pad's next step is no window event: the wait must not outlast it.
    if (gamepads_.TestStepsPending()) sleep = std::min<uint32_t>(sleep, kIdlePollMs);
    if (video_->ready && SDL_WaitEventTimeout(&e, int(sleep))) {
        Translate(e);
        lastEmptyPoll_ = SDL_GetTicks() - kIdlePollMs;  // look for more at the next frame
    }
    idleSleepMs_ = 1;
}
