#include "app/player/gamepad.h"

#include <algorithm>

#include "app/player/engine_keys.h"
#include "app/player/menu_keys.h"
#include "app/player/overlay.h"
#include "engine/engine.h"
#include "platform/win32_ids.h"
#include "text/input_box.h"

namespace {

// Key-down lParam: repeat count 1; a system key's context code says Alt is down.
constexpr int32_t kKeyLParam = 1;
constexpr int32_t kAltContext = 1 << 29;

uint32_t Bit(PadButton b) {
    return 1u << uint32_t(b);
}

// The pointer's client point, as the button messages carry it.
int32_t ClientPoint(const Machine& m) {
    return win32::MakeLParam(m.window.mouseX, m.window.mouseY);
}

// The pointer's screen point, as the wheel message carries it.
int32_t ScreenPoint(const Machine& m) {
    WindowRect r;
    if (m.window.handle == nullptr || !m.window.handle->GetRect(r)) return ClientPoint(m);
    return win32::MakeLParam(m.window.mouseX + r.left + win32::SM_CXDLGFRAME,
                             m.window.mouseY + r.top + win32::SM_CYCAPTION + win32::SM_CYDLGFRAME);
}

uint32_t PlatformNow(Machine& m) {
    return m.platform.clock ? m.platform.clock->NowMs() : 0;
}

bool IsDpad(PadButton b) {
    return b == PadButton::DpadUp || b == PadButton::DpadDown || b == PadButton::DpadLeft ||
           b == PadButton::DpadRight;
}

// The right shoulder of any pad holds fast-forward.
void UpdateShoulder(Machine& m) {
    AppState& app = App(m);
    bool held = false;
    for (const auto& [pad, buttons] : app.gamepads.held)
        held = held || (buttons & Bit(PadButton::RightShoulder)) != 0;
    app.assists.shoulderHeld = held;
}

void Key(uint32_t vk, std::vector<WindowMessage>& out) {
    out.push_back({win32::WM_KEYDOWN, vk, kKeyLParam});
}

// Return as a keyboard gives it: the key, then its character (the input box
// ends on the character, the menus select on the key).
void ReturnKey(std::vector<WindowMessage>& out) {
    Key(win32::VK_RETURN, out);
    out.push_back({win32::WM_CHAR, win32::VK_RETURN, kKeyLParam});
}

// Over an open panel (the backlog, the slot menu) the d-pad is the arrow keys
// they scroll and select with, A is Return.
bool PressInPanel(PadButton button, std::vector<WindowMessage>& out) {
    switch (button) {
        case PadButton::DpadUp:
            Key(win32::VK_UP, out);
            return true;
        case PadButton::DpadDown:
            Key(win32::VK_DOWN, out);
            return true;
        case PadButton::DpadLeft:
            Key(win32::VK_LEFT, out);
            return true;
        case PadButton::DpadRight:
            Key(win32::VK_RIGHT, out);
            return true;
        case PadButton::A:
            ReturnKey(out);
            return true;
        default:
            return false;  // as over the game
    }
}

void Press(Machine& m, PadButton button, std::vector<WindowMessage>& out) {
    if (PanelOpen(m) && PressInPanel(button, out)) return;
    const bool menu = MenuWaiting(m);
    switch (button) {
        case PadButton::A:
            // In a menu or the input box A is Return; elsewhere the left button.
            if (menu || InputBoxOpen(m))
                ReturnKey(out);
            else
                out.push_back({win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, ClientPoint(m)});
            break;
        case PadButton::B:
            out.push_back({win32::WM_RBUTTONDOWN, win32::MK_RBUTTON, ClientPoint(m)});
            break;
        case PadButton::Start:
            out.push_back({win32::WM_SYSKEYDOWN, kBacklogKey, kKeyLParam | kAltContext});
            break;
        case PadButton::Back:
            out.push_back({win32::WM_SYSKEYDOWN, kSettingsKey, kKeyLParam | kAltContext});
            break;
        case PadButton::DpadUp:
        case PadButton::DpadDown: {
            const bool down = button == PadButton::DpadDown;
            if (menu) {
                MoveMenuPointer(m, down ? +1 : -1);
                break;
            }
            out.push_back(
                {win32::WM_MOUSEWHEEL, win32::WheelWParam(down ? -1 : 1), ScreenPoint(m)});
            break;
        }
        case PadButton::DpadLeft:
        case PadButton::DpadRight:
            if (menu) MoveMenuPointer(m, button == PadButton::DpadRight ? +1 : -1);
            break;
        case PadButton::RightShoulder:
            UpdateShoulder(m);
            break;
    }
}

}  // namespace

bool GamepadTake(Machine& m, const WindowMessage& msg, std::vector<WindowMessage>& standsFor) {
    if (!IsPadMessage(msg.message)) return false;
    standsFor.clear();
    GamepadState& pads = App(m).gamepads;
    const int32_t pad = msg.lParam;
    if (msg.message == kPadRemovedMessage) {
        // Only the shoulder and the d-pad's repeat go on while held; the rest
        // acted at their press.
        pads.held.erase(pad);
        if (pads.repeat && pads.repeat->pad == pad) pads.repeat.reset();
        UpdateShoulder(m);
        return true;
    }
    if (msg.wParam >= uint32_t(kPadButtonCount)) return true;
    const PadButton button = PadButton(msg.wParam);
    uint32_t& held = pads.held[pad];
    if (msg.message == kPadButtonUpMessage) {
        held &= ~Bit(button);
        if (held == 0) pads.held.erase(pad);
        if (pads.repeat && pads.repeat->pad == pad && pads.repeat->button == button)
            pads.repeat.reset();
        if (button == PadButton::RightShoulder) UpdateShoulder(m);
        return true;
    }
    // A press of a button already down (a backend that saw the press twice) does nothing.
    if (held & Bit(button)) return true;
    held |= Bit(button);
    if (IsDpad(button)) pads.repeat = {pad, button, PlatformNow(m) + kPadRepeatDelayMs};
    Press(m, button, standsFor);
    return true;
}

void GamepadRepeat(Machine& m, std::vector<WindowMessage>& standsFor) {
    standsFor.clear();
    std::optional<GamepadState::Repeat>& repeat = App(m).gamepads.repeat;
    const uint32_t now = PlatformNow(m);
    if (!repeat || int32_t(now - repeat->nextMs) < 0) return;
    repeat->nextMs = now + kPadRepeatEveryMs;
    Press(m, repeat->button, standsFor);
}

std::optional<uint32_t> GamepadRepeatDueInMs(Machine& m) {
    const std::optional<GamepadState::Repeat>& repeat = App(m).gamepads.repeat;
    if (!repeat) return std::nullopt;
    const int32_t left = int32_t(repeat->nextMs - PlatformNow(m));
    return uint32_t(std::max(left, 1));
}
