// The main window and the system's opening on fake devices: what happens when
// a window cannot be made, a replaced window, the hit test in the display's
// real mode, and a mode switch that reopens nothing.
#include <gtest/gtest.h>

#include "engine/app_state.h"
#include "engine/frame.h"
#include "engine/system.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "platform/win32_ids.h"
#include "tests/unit/app/shell_fixture.h"

namespace {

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
    EXPECT_EQ(sm.m->window.mouseX, 5);
    EXPECT_EQ(sm.m->window.mouseY, 7);

    // Really full screen: screen positions are client positions.
    sm.screen.inner.RefuseFullScreen(false);
    EXPECT_TRUE(SetFullScreen(*sm.m, true));
    ASSERT_TRUE(IsFullScreen(*sm.m));
    w.Proc({win32::WM_NCHITTEST, 0, ScreenPoint(12, 34)});
    EXPECT_EQ(sm.m->window.mouseX, 12);
    EXPECT_EQ(sm.m->window.mouseY, 34);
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

// Alt+Enter reaches the window as the engine's own message: the display
// changes mode as the game's ChangeFullScreen would, so GetFullScreen agrees.
TEST(MainWindow, TheFullScreenKeyChangesTheModeTheGameReads) {
    ShellMachine sm;
    ASSERT_TRUE(sm.Open());
    MainWindow& w = *sm.A().mainWindow;
    struct Step {
        bool refuse;  // the system refuses full screen
        bool full;    // the mode afterwards
        uint8_t flag;
    };
    for (const Step& s : std::initializer_list<Step>{
             {false, true, 1}, {false, false, 0}, {true, false, 1}, {false, true, 1}}) {
        sm.screen.inner.RefuseFullScreen(s.refuse);
        w.Proc({kToggleFullScreenMessage, 0, 0});
        EXPECT_EQ(IsFullScreen(*sm.m), s.full) << s.refuse;
        EXPECT_EQ(sm.m->gfx->fullScreenFlag, s.flag) << s.refuse;
        EXPECT_FALSE(sm.A().quitPosted);
    }
    SystemClose(*sm.m);
}

}  // namespace
