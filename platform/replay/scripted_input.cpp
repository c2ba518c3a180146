#include "platform/replay/scripted_input.h"

#include <cstdlib>
#include <string>

#include "platform/gamepad.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {

// Double-click limits of a default Windows desktop: GetDoubleClickTime and the
// SM_CXDOUBLECLK x SM_CYDOUBLECLK rectangle centred on the first press.
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickHalf = 2;

// Key-down lParam: repeat count 1, the rest (scan code, flags) unused by the engine.
constexpr int32_t kKeyLParam = 1;
// The context code of a system key: Alt is down.
constexpr int32_t kAltContext = 1 << 29;
// Key-up lParam: repeat count 1, the previous-state and transition bits set.
constexpr int32_t kKeyUpLParam = int32_t(1u | (3u << 30));

// The rectangle is the outer one, so the frame, and vertically the caption too, lies between its
// corner and client (0, 0). ScreenX and ScreenY are the exact inverses.
int ClientX(const WindowRect& r, int screenX) {
    return screenX - r.left - win32::SM_CXDLGFRAME;
}
int ClientY(const WindowRect& r, int screenY) {
    return screenY - r.top - win32::SM_CYCAPTION - win32::SM_CYDLGFRAME;
}
int ScreenX(const WindowRect& r, int clientX) {
    return clientX + r.left + win32::SM_CXDLGFRAME;
}
int ScreenY(const WindowRect& r, int clientY) {
    return clientY + r.top + win32::SM_CYCAPTION + win32::SM_CYDLGFRAME;
}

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
    // Key codes of digits and letters equal their ASCII capitals, so 0x41 gives 'a'; number pad
    // key 0x63 gives '3'.
    if (vk >= '0' && vk <= '9') return vk;
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    if (vk >= 0x60 && vk <= 0x69) return vk - 0x60 + '0';  // number pad, Num Lock on
    return 0;
}

ScriptedInput::ScriptedInput(std::vector<InputEvent> events, int codepage, FileFaults* host)
    : events_(std::move(events)), codepage_(codepage), host_(host) {
    done_.assign(events_.size(), false);
}

void ScriptedInput::Push(uint32_t message, uint32_t wParam, int32_t lParam) {
    pending_.push_back({message, wParam, lParam});
}

void ScriptedInput::Expand(const InputEvent& ev, const WindowRect& rect) {
    if (!pointerPlaced_) {
        pointerX_ = ScreenX(rect, 0);
        pointerY_ = ScreenY(rect, 0);
        pointerPlaced_ = true;
    }
    // Windows hit-tests the window only while the pointer is over it.
    auto hitTest = [&] {
        if (OverWindow(rect, pointerX_, pointerY_))
            Push(win32::WM_NCHITTEST, 0, win32::MakeLParam(pointerX_, pointerY_));
    };
    switch (ev.kind) {
        case InputKind::Key:
            if (ev.alt) {
                // A system key: the context code says Alt is down; no character.
                Push(win32::WM_SYSKEYDOWN, uint32_t(ev.vk), kKeyLParam | kAltContext);
                break;
            }
            Push(win32::WM_KEYDOWN, uint32_t(ev.vk), kKeyLParam);
            // The character the key typed where the page knows it (with Shift
            // and the keyboard's layout: "L", ";"), else the key's own.
            if (uint32_t ch = ev.text.size() == 1 && ev.text[0] >= 0x20 && ev.text[0] < 0x7F
                                  ? uint32_t(ev.text[0])
                                  : CharacterForKey(uint32_t(ev.vk)))
                Push(win32::WM_CHAR, ch, kKeyLParam);
            break;
        case InputKind::Move:
            pointerX_ = ScreenX(rect, ev.x);
            pointerY_ = ScreenY(rect, ev.y);
            hitTest();
            Push(win32::WM_MOUSEMOVE, 0, win32::MakeLParam(ev.x, ev.y));
            break;
        case InputKind::LButton:
        case InputKind::RButton: {
            bool right = ev.kind == InputKind::RButton;
            uint64_t since = ev.ms >= lastPress_.ms ? ev.ms - lastPress_.ms : 0;
            bool dbl = lastPress_.valid && lastPress_.right == right && since < kDoubleClickMs &&
                       std::abs(pointerX_ - lastPress_.x) <= kDoubleClickHalf &&
                       std::abs(pointerY_ - lastPress_.y) <= kDoubleClickHalf;
            if (dbl) {
                lastPress_.valid = false;  // a third press starts a new pair
            } else {
                lastPress_ = {true, right, ev.ms, pointerX_, pointerY_};
            }
            uint32_t message = right ? (dbl ? win32::WM_RBUTTONDBLCLK : win32::WM_RBUTTONDOWN)
                                     : (dbl ? win32::WM_LBUTTONDBLCLK : win32::WM_LBUTTONDOWN);
            hitTest();
            Push(message, right ? win32::MK_RBUTTON : win32::MK_LBUTTON,
                 win32::MakeLParam(ClientX(rect, pointerX_), ClientY(rect, pointerY_)));
            break;
        }
        case InputKind::CtrlDown:
            Push(win32::WM_KEYDOWN, win32::VK_CONTROL, kKeyLParam);
            break;
        case InputKind::CtrlUp:
            Push(win32::WM_KEYUP, win32::VK_CONTROL, kKeyUpLParam);
            break;
        case InputKind::Wheel:
            // The turn in the high word of wParam; lParam the pointer's screen point.
            Push(win32::WM_MOUSEWHEEL, win32::WheelWParam(ev.notches),
                 win32::MakeLParam(pointerX_, pointerY_));
            break;
        case InputKind::PadDown:
        case InputKind::PadUp:
            if (padPlugged_)
                Push(ev.kind == InputKind::PadDown ? kPadButtonDownMessage : kPadButtonUpMessage,
                     uint32_t(ev.padButton), padId_);
            break;
        case InputKind::PadRemoved:
            if (padPlugged_) Push(kPadRemovedMessage, 0, padId_);
            padPlugged_ = false;
            break;
        case InputKind::PadAdded:
            if (!padPlugged_) ++padId_;
            padPlugged_ = true;
            break;
        case InputKind::Text: {
            // One character a frame, as a typist's keys come: the input box
            // takes one edit a frame, so a line given at once would keep only
            // its last character. A two-byte character goes as its two bytes.
            std::string bytes = FromUtf8(ev.text, codepage_);
            for (size_t i = 0; i < bytes.size();) {
                size_t n = IsLeadByte(static_cast<unsigned char>(bytes[i]), codepage_) &&
                                   i + 1 < bytes.size()
                               ? 2
                               : 1;
                typing_.push_back(bytes.substr(i, n));
                i += n;
            }
            break;
        }
        case InputKind::Close:
            Push(win32::WM_CLOSE, 0, 0);
            Push(win32::WM_DESTROY, 0, 0);
            destroyAfterPending_ = true;
            break;
        case InputKind::FailWrite:
        case InputKind::FailRead:
            break;  // applied before expansion
    }
}

// True means the event is used up and must not be expanded. A close with a window returns false,
// because it has to travel as messages.
bool ScriptedInput::ApplyWithoutWindow(const InputEvent& ev, bool hasWindow) {
    if (ev.kind == InputKind::FailWrite) {
        if (host_) host_->FailNextWrite(ev.text);
        return true;
    }
    if (ev.kind == InputKind::FailRead) {
        if (host_) host_->FailNextRead(ev.text);
        return true;
    }
    if (ev.kind == InputKind::Close && !hasWindow) {
        closed_ = true;
        return true;
    }
    return false;
}

void ScriptedInput::Append(InputEvent ev) {
    events_.push_back(std::move(ev));
    // done_ runs parallel to events_ and must grow with it.
    done_.push_back(false);
}

void ScriptedInput::Advance() {
    while (next_ < events_.size() && done_[next_]) ++next_;
}

bool ScriptedInput::Next(uint64_t now, bool hasWindow, const WindowRect& rect, WindowMessage& out) {
    auto pop = [&] {
        if (pending_.empty()) return false;
        out = pending_.front();
        pending_.pop_front();
        return true;
    };
    if (hasWindow && pop()) return true;
    if (!hasWindow) {
        for (size_t i = next_; i < events_.size() && events_[i].ms <= now; ++i)
            if (!done_[i] && ApplyWithoutWindow(events_[i], false)) done_[i] = true;
        Advance();
        return false;
    }
    // A character typed this round ends it: the next waits for the next frame,
    // and so does every later event.
    if (typedThisRound_) {
        typedThisRound_ = false;
        return false;
    }
    while (!closed_ && typing_.empty() && next_ < events_.size() && events_[next_].ms <= now) {
        const InputEvent& ev = events_[next_];
        done_[next_] = true;
        Advance();
        if (!ApplyWithoutWindow(ev, true)) Expand(ev, rect);
        if (pop()) return true;
    }
    if (!closed_ && !typing_.empty()) {
        for (char b : typing_.front())
            Push(win32::WM_CHAR, uint32_t(static_cast<unsigned char>(b)), 1);
        typing_.pop_front();
        typedThisRound_ = true;
        if (pop()) return true;
    }
    return false;
}

bool ScriptedInput::CloseCompleted() {
    // After WM_CLOSE is taken, WM_DESTROY is still queued and this is false; after WM_DESTROY it
    // is true, once.
    if (!pending_.empty() || !destroyAfterPending_) return false;
    destroyAfterPending_ = false;
    closed_ = true;
    return true;
}

void ScriptedInput::WindowCreated() {
    pending_.clear();
    typing_.clear();
    destroyAfterPending_ = false;
}

void ScriptedInput::WindowDestroyed() {
    if (destroyAfterPending_) closed_ = true;
    pending_.clear();
    typing_.clear();
    destroyAfterPending_ = false;
}

void ScriptedInput::WarpPointer(int screenX, int screenY) {
    pointerX_ = screenX;
    pointerY_ = screenY;
    pointerPlaced_ = true;
}
