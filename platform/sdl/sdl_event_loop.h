#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_video.h"
#include "platform/window.h"

union SDL_Event;
class InstanceMarker;
struct SDL_KeyboardEvent;

// The desktop message loop. SDL's events become the messages a Win32 window
// receives, in the order Windows sends them:
//   key-down   WM_KEYDOWN with the virtual-key code (auto-repeat too), then the
//              WM_CHAR that TranslateMessage adds for Backspace, Tab, Return and
//              Esc; typed text as one WM_CHAR per byte in the game's code page.
//              With Alt held, F10 and Alt itself it is WM_SYSKEYDOWN (the engine
//              records none of them); Alt+F4 closes the window.
//   pointer    WM_NCHITTEST with the screen position, then WM_MOUSEMOVE or the
//              button message; a second press of the same button within 500 ms
//              and the 4x4 double-click rectangle is WM_xBUTTONDBLCLK.
//   gamepad    SDL's game controllers, hot-plugged (SdlGamepads): the gamepad
//              messages of platform/gamepad.h
//   window     expose -> WM_PAINT, close box -> WM_CLOSE, a lost render device
//              marks the display lost and asks for WM_PAINT.
class SdlEventLoop final : public EventLoop {
public:
    SdlEventLoop();
    ~SdlEventLoop() override;
    SdlEventLoop(const SdlEventLoop&) = delete;
    SdlEventLoop& operator=(const SdlEventLoop&) = delete;

    // False when there is no display to open a window on.
    bool VideoReady() const { return video_->ready; }
    std::shared_ptr<SdlVideo> Video() const { return video_; }
    // The marker this process holds once it has a window: a second copy's request
    // brings the window to the front.
    void SetInstanceMarker(InstanceMarker* marker) { marker_ = marker; }

    std::unique_ptr<Window> CreateWindow(int clientWidth, int clientHeight,
                                         std::string_view titleBytes, int codepage,
                                         WindowProc proc) override;
    bool DeliverOne() override;
    bool QuitRequested() override { return quit_; }
    void AfterFrame(bool idle) override;
    // The next idle frame may sleep this long instead of about a millisecond
    // (nothing can happen sooner): fewer wake-ups while every task waits.
    void SetIdleSleep(uint32_t ms) { idleSleepMs_ = ms; }

    // Print Screen was pressed since the last call.
    bool TakeScreenshotRequest() {
        bool asked = screenshotAsked_;
        screenshotAsked_ = false;
        return asked;
    }

private:
    void Translate(const SDL_Event& e);
    // Alt+Enter and Print Screen belong to the desktop, never to the game.
    bool TakeEngineKey(const SDL_KeyboardEvent& key);
    void Push(uint32_t message, uint32_t wParam, int32_t lParam);
    // The pointer's screen position for WM_NCHITTEST and its client position
    // for the mouse messages, from a position in window pixels.
    bool PointerOverWindow(int windowX, int windowY) const;
    void PointerPositions(int wx, int wy, int32_t& screen, int32_t& client) const;
    void PollInstance();

    std::shared_ptr<SdlVideo> video_;
    SdlGamepads gamepads_;
    InstanceMarker* marker_ = nullptr;
    int codepage_ = 936;
    std::deque<WindowMessage> pending_;
    bool quit_ = false;
    uint32_t idleSleepMs_ = 1;
    bool screenshotAsked_ = false;
    int takenScancode_ = 0;       // the engine's key being held (its release is dropped)
    bool dropText_ = false;       // text typed with a system key is no WM_CHAR
    bool idleSkip_ = false;       // the last frame was idle
    uint32_t lastEmptyPoll_ = 0;  // when SDL last had no event for us
    uint32_t lastInstancePoll_ = 0;

    struct Press {
        bool valid = false;
        uint8_t button = 0;
        uint32_t ms = 0;
        int x = 0, y = 0;
    } lastPress_;
};
