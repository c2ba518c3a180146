#pragma once
#include "platform/window.h"

// The desktop message loop before the desktop window exists: it takes SDL's
// events (a quit request from the session or Ctrl+C ends the run) and sleeps
// about a millisecond after an idle frame. CreateWindow gives no window yet.
class SdlEventLoop final : public EventLoop {
public:
    SdlEventLoop();
    ~SdlEventLoop() override;
    SdlEventLoop(const SdlEventLoop&) = delete;
    SdlEventLoop& operator=(const SdlEventLoop&) = delete;

    std::unique_ptr<Window> CreateWindow(int clientWidth, int clientHeight,
                                         std::string_view titleBytes, int codepage,
                                         WindowProc proc) override;
    bool DeliverOne() override;
    bool QuitRequested() override { return quit_; }
    void AfterFrame(bool idle) override;

private:
    bool initialized_ = false;
    bool quit_ = false;
};
