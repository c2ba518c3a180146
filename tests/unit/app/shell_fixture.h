// The application shell on fake devices: a window at a fixed place, an event
// loop that makes it, a screen that can fail, and a machine set up as the
// process entry sets it up.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/system.h"
#include "platform/headless/headless_screen.h"
#include "platform/win32_ids.h"
#include "tests/support/test_machine.h"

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

// A screen that can refuse to open again once it has opened, or to present.
class FlakyScreen final : public Screen {
public:
    bool refuseOpen = false;
    bool failFullScreenPresent = false, failWindowedPresent = false;
    int presents = 0;  // the pictures shown
    bool Open(bool fullScreen, int width, int height) override {
        return !refuseOpen && inner.Open(fullScreen, width, height);
    }
    void Close() override { inner.Close(); }
    bool Present(const PictureView& p, const ViewRect& v) override {
        if (inner.IsFullScreen() ? failFullScreenPresent : failWindowedPresent) return false;
        ++presents;
        return inner.Present(p, v);
    }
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
    }
    AppState& A() { return App(*m); }
    bool Open() { return SystemOpen(*m, false, 64, 48, 1, 4, ""); }
};

inline int32_t ScreenPoint(int x, int y) {
    return int32_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}
