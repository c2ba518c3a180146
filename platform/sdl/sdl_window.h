#pragma once
#include <memory>

#include "platform/sdl/sdl_video.h"
#include "platform/window.h"

// The engine's handle on the desktop window. Destroying it ends the window for
// the engine (its messages stop and the SDL window is hidden); the SDL window
// itself stays for the next Create, so the display keeps its renderer.
//
// Geometry follows the nominal Win32 frame: the outer rectangle starts
// SM_CXDLGFRAME left of and SM_CYCAPTION + SM_CYDLGFRAME above the client
// area. In full screen the client area is the picture at the screen's origin.
class SdlWindow final : public Window {
public:
    SdlWindow(std::shared_ptr<SdlVideo> video, uint64_t id) : video_(std::move(video)), id_(id) {}
    ~SdlWindow() override;

    void SetTitle(std::string_view titleBytes, int codepage) override;
    void MoveTo(int x, int y) override;
    bool GetRect(WindowRect& out) override;
    void WarpPointer(int screenX, int screenY) override;
    void SetCursor(CursorShape shape) override;
    void Raise() override;

private:
    bool Live() const { return video_->liveId == id_ && video_->window != nullptr; }
    std::shared_ptr<SdlVideo> video_;
    uint64_t id_;
};
