/*
 * Owns the game's window and turns its messages into machine state. Create hands the window a
 * callback into Proc, which offers each message to the gamepad, the player's panels and keys, and
 * the input box before the engine's own handling. What is left becomes input bits, a pointer
 * position, a repaint or the quit flag. m_.window.handle mirrors window_ and is cleared when the
 * window goes.
 */
#include "engine/main_window.h"

#include <cstring>
#include <vector>

#include "app/player/backlog_panel.h"
#include "app/player/gamepad.h"
#include "app/player/menu_keys.h"
#include "app/player/quick_slot_keys.h"
#include "app/player/settings_panel.h"
#include "app/player/slot_menu.h"
#include "audio/audio.h"
#include "engine/engine.h"
#include "gfx/display.h"
#include "gfx/present.h"
#include "platform/win32_ids.h"
#include "text/input_box.h"

MainWindow::MainWindow(Machine& m) : m_(m) {
    std::memcpy(title_.data(), kDefaultWindowTitle, sizeof kDefaultWindowTitle);
}

MainWindow::~MainWindow() {
    // Clears the handle only while it still points at this object's window, so another window's
    // handle survives.
    if (window_ && m_.window.handle == window_.get()) m_.window.handle = nullptr;
}

std::string_view MainWindow::Title() const {
    return std::string_view(title_.data(), strnlen(title_.data(), 1023));
}

bool MainWindow::Create(uint16_t width, uint16_t height) {
    // With replacing_ set, the WM_DESTROY that Destroy sends through Proc leaves quitPosted alone.
    if (window_) {
        // Replacing the window keeps the program running (the original ended it here).
        replacing_ = true;
        Destroy();
        replacing_ = false;
    }
    clientWidth_ = width;
    clientHeight_ = height;
    // The callback captures this, so the object must stay at its address while the window lives.
    window_ =
        m_.platform.loop->CreateWindow(width, height, Title(), m_.platform.codepage,
                                       [this](const WindowMessage& msg) { return Proc(msg); });
    m_.window.handle = window_.get();
    if (window_) m_.platform.host->ClaimInstance();
    return window_ != nullptr;
}

void MainWindow::Destroy() {
    if (!window_) return;
    // window_ is emptied before Proc runs, so a nested Destroy returns at once; the old window
    // itself is freed last.
    std::unique_ptr<Window> old = std::move(window_);
    m_.window.handle = nullptr;
    Proc({win32::WM_DESTROY, 0, 0});
    old.reset();
}

void MainWindow::MoveTo(int x, int y) {
    if (window_) window_->MoveTo(x, y);
}

void MainWindow::SetTitle(std::string_view text) {
    // At most 1023 bytes are kept, leaving room for the terminating zero in the 1024-byte buffer.
    size_t n = std::min<size_t>(text.size(), 1023);
    std::memcpy(title_.data(), text.data(), n);
    title_[n] = 0;
    if (window_) window_->SetTitle(Title(), m_.platform.codepage);
}

void MainWindow::RecordPointer(int32_t lParam) {
    // Each half is cast to a signed 16-bit value, so positions left of or above the screen origin
    // stay negative: 0xFFF60064 gives x 100, y -10.
    int16_t x = int16_t(lParam & 0xFFFF), y = int16_t((uint32_t(lParam) >> 16) & 0xFFFF);
    bool fullScreen = IsFullScreen(m_);
    WindowRect r;
    // In a window the position is made relative to the client area by taking off the window's
    // corner, frame and caption; in full screen it is stored as it came.
    if (!fullScreen && window_ && window_->GetRect(r)) {
        x = int16_t(x - r.left - win32::SM_CXDLGFRAME);
        y = int16_t(y - r.top - win32::SM_CYCAPTION - win32::SM_CYDLGFRAME);
    }
    m_.window.mouseX = x;
    m_.window.mouseY = y;
}

void MainWindow::PostCdCompletion(Machine& m, uint32_t deviceId) {
    if (MainWindow* w = App(m).mainWindow.get())
        w->Proc({win32::MM_MCINOTIFY, win32::MCI_NOTIFY_SUCCESSFUL, int32_t(deviceId)});
}

int32_t MainWindow::Proc(const WindowMessage& msg) {
    AppState& app = App(m_);
    int32_t result = 0;
    // A gamepad button stands for a key or a click: that goes through here as
    // if the player had given it, so the engine's keys and menus see it too.
    std::vector<WindowMessage> padStandsFor;
    if (GamepadTake(m_, msg, padStandsFor)) {
        for (const WindowMessage& given : padStandsFor) Proc(given);
        return 0;
    }
    // The first taker ends the chain, so the order here is the priority.
    if (OverlaysTake(m_, msg) || ReadingAssistsTake(m_, msg) || BacklogKeysTake(m_, msg) ||
        SlotMenuKeysTake(m_, msg) || SettingsKeysTake(m_, msg) || QuickSlotKeysTake(m_, msg) ||
        MenuKeysTake(m_, msg))
        return 0;
    if (InputBoxHandleMessage(m_, msg, result)) return result;
    switch (msg.message) {
        case win32::WM_DESTROY:
            if (!replacing_) app.quitPosted = true;
            return 0;
        case win32::WM_PAINT:
        case win32::WM_ERASEBKGND:
            if (!RepaintOverlays(m_)) RepaintSlot(m_, 0);
            return 0;
        case win32::WM_NCHITTEST:
            RecordPointer(msg.lParam);
            return 0;
        case win32::WM_KEYDOWN:
            m_.window.inputEvents |= msg.wParam & 0xFF;
            return 0;
        case win32::WM_LBUTTONDOWN:
            // Click bits lie above the key byte: key 0x41 and a left click in one frame give
            // 0x141.
            m_.window.inputEvents |= 0x100;
            return 0;
        case win32::WM_RBUTTONDOWN:
            m_.window.inputEvents |= 0x200;
            return 0;
        case win32::MM_MCINOTIFY:
            if (msg.wParam == win32::MCI_NOTIFY_SUCCESSFUL)
                OnPlayFinished(m_, uint32_t(msg.lParam));
            return 0;
        case kToggleFullScreenMessage:
            // Alt+Enter: the game's own ChangeFullScreen, so GetFullScreen agrees.
            SetFullScreen(m_, !IsFullScreen(m_));
            RepaintOverlays(m_);
            return 0;
        case win32::WM_CLOSE:
            // DefWindowProc: closing destroys the window, which ends the program.
            Destroy();
            return 0;
        default:
            return 0;
    }
}
