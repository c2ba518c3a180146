// The main window and the system's opening on fake devices: what happens when
// a window cannot be made, a replaced window, the hit test in the display's
// real mode, and a mode switch that reopens nothing.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/engine_setup.h"
#include "app/system.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "platform/headless/headless_screen.h"
#include "platform/win32_ids.h"
#include "tests/support/test_machine.h"

namespace {

// A window at a fixed outer rectangle that records pointer warps.
class FakeWindow final : public Window {
public:
    explicit FakeWindow(WindowRect r, int* windows) : rect_(r), windows_(windows) { ++*windows_; }
    ~FakeWindow() override { --*windows_; }
    void SetTitle(std::string_view, int) override {}
    void MoveTo(int x, int y) override {
        int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
        rect_ = {x, y, x + w, y + h};
    }
    bool GetRect(WindowRect& out) override {
        out = rect_;
        return true;
    }
    void WarpPointer(int, int) override {}
    void SetCursor(CursorShape) override {}

private:
    WindowRect rect_;
    int* windows_;
};

class FakeLoop final : public EventLoop {
public:
    bool canCreate = true;
    int liveWindows = 0;
    int created = 0;
    std::unique_ptr<Window> CreateWindow(int w, int h, std::string_view, int, WindowProc) override {
        if (!canCreate) return nullptr;
        ++created;
        return std::make_unique<FakeWindow>(
            WindowRect{0, 0, w + 2 * win32::SM_CXDLGFRAME,
                       h + win32::SM_CYCAPTION + 2 * win32::SM_CYDLGFRAME},
            &liveWindows);
    }
    bool DeliverOne() override { return false; }
    bool QuitRequested() override { return false; }
    void AfterFrame(bool) override {}
};

// A screen that can refuse to open again once it has opened.
class FlakyScreen final : public Screen {
public:
    bool refuseOpen = false;
    bool Open(bool fullScreen, int width, int height) override {
        return !refuseOpen && inner.Open(fullScreen, width, height);
    }
    void Close() override { inner.Close(); }
    bool Present(const PictureView& p, const ViewRect& v) override { return inner.Present(p, v); }
    bool IsFullScreen() override { return inner.IsFullScreen(); }
    bool SetFullScreen(bool on) override { return inner.SetFullScreen(on); }
    bool Restore() override { return inner.Restore(); }
    int DesktopWidth() override { return inner.DesktopWidth(); }
    int DesktopHeight() override { return inner.DesktopHeight(); }
    int DesktopDepth() override { return inner.DesktopDepth(); }
    bool SetVirtualDepth(int bits) override { return inner.SetVirtualDepth(bits); }
    bool SetVirtualResolution(int w, int h) override { return inner.SetVirtualResolution(w, h); }
    HeadlessScreen inner;
};

struct ShellMachine : TestMachine {
    FakeLoop loop;
    FlakyScreen screen;
    ShellMachine() {
        platform.loop = &loop;
        platform.screen = &screen;
        SetUpEngine(*m);
    }
    AppState& A() { return App(*m); }
    bool Open() { return SystemOpen(*m, false, 64, 48, 1, 4, ""); }
};

int32_t ScreenPoint(int x, int y) {
    return int32_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}

TEST(MainWindow, OpenWithoutAWindowFails) {
    ShellMachine sm;
    sm.loop.canCreate = false;
    EXPECT_FALSE(sm.Open());
    // What was made stays, so a later open fails too instead of making a second display.
    sm.loop.canCreate = true;
    EXPECT_FALSE(sm.Open());
    EXPECT_EQ(sm.loop.created, 0);
    SystemClose(*sm.m);
}

TEST(MainWindow, RecreatingTheWindowKeepsTheProgramRunning) {
    ShellMachine sm;
    ASSERT_TRUE(sm.Open());
    MainWindow& w = *sm.A().mainWindow;
    EXPECT_TRUE(w.Create(80, 60));
    EXPECT_FALSE(sm.A().quitPosted);
    EXPECT_EQ(sm.loop.liveWindows, 1);
    EXPECT_EQ(w.ClientWidth(), 80);
    // The player's close still ends it.
    w.Proc({win32::WM_CLOSE, 0, 0});
    EXPECT_TRUE(sm.A().quitPosted);
    EXPECT_EQ(sm.loop.liveWindows, 0);
    SystemClose(*sm.m);
}

TEST(MainWindow, HitTestFollowsTheModeTheDisplayIsIn) {
    ShellMachine sm;
    ASSERT_TRUE(sm.Open());
    MainWindow& w = *sm.A().mainWindow;
    WindowRect r;
    ASSERT_TRUE(w.Handle()->GetRect(r));
    // Full screen was asked for but refused: the display stays windowed, so
    // screen positions are still converted to client positions.
    sm.screen.inner.RefuseFullScreen(true);
    EXPECT_TRUE(SetFullScreen(*sm.m, true));
    EXPECT_EQ(sm.m->gfx->fullScreenFlag, 1);
    ASSERT_FALSE(IsFullScreen(*sm.m));
    ASSERT_TRUE(w.Handle()->GetRect(r));
    w.Proc({win32::WM_NCHITTEST, 0,
            ScreenPoint(r.left + win32::SM_CXDLGFRAME + 5,
                        r.top + win32::SM_CYCAPTION + win32::SM_CYDLGFRAME + 7)});
    EXPECT_EQ(sm.A().mouseX, 5);
    EXPECT_EQ(sm.A().mouseY, 7);

    // Really full screen: screen positions are client positions.
    sm.screen.inner.RefuseFullScreen(false);
    EXPECT_TRUE(SetFullScreen(*sm.m, true));
    ASSERT_TRUE(IsFullScreen(*sm.m));
    w.Proc({win32::WM_NCHITTEST, 0, ScreenPoint(12, 34)});
    EXPECT_EQ(sm.A().mouseX, 12);
    EXPECT_EQ(sm.A().mouseY, 34);
    SystemClose(*sm.m);
}

TEST(MainWindow, AModeSwitchThatReopensNothingStopsTheEngine) {
    const bool fromFullScreen[] = {false, true};
    for (bool full : fromFullScreen) {
        ShellMachine sm;
        ASSERT_TRUE(sm.Open());
        if (full) {
            ASSERT_TRUE(SetFullScreen(*sm.m, true));
        }
        sm.screen.refuseOpen = true;
        EXPECT_FALSE(SetFullScreen(*sm.m, !full)) << full;
        EXPECT_EQ(sm.m->gfx->surfacesLost, 1) << full;
        // The next frame finds the display lost instead of running on without a picture.
        EXPECT_FALSE(RunFrame(*sm.m)) << full;
        EXPECT_EQ(sm.m->errorFlag, 2) << full;
        SystemClose(*sm.m);
    }
}

}  // namespace
