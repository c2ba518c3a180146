#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/sdl/sdl_video.h"
#include "platform/shared/present_rows.h"

// The desktop display: slot 0's picture, the view rectangle stretched (nearest
// neighbour, by the same rule as the headless display) to the client area's
// size, then scaled by the renderer into the window or the desktop full screen
// by the scale mode and filter (platform/desktop/picture_scaling.h). The real display mode never
// changes: depth and resolution requests become a virtual mode that later queries report and full
// screen fills. A render-device reset is a lost display; Restore makes a new renderer.
class SdlScreen final : public Screen {
public:
    explicit SdlScreen(std::shared_ptr<SdlVideo> video) : video_(std::move(video)) {}

    bool Open(bool fullScreen, int width, int height) override;
    void Close() override;
    bool Present(const PictureView& picture, const ViewRect& view) override;
    bool PresentChanged(const PictureView& picture, const ViewRect& view,
                        const PictureRect& changed) override;
    bool IsFullScreen() override { return video_->displayOpen && video_->fullScreen; }
    bool SetFullScreen(bool on) override;
    bool Restore() override;

    int DesktopWidth() override;
    int DesktopHeight() override;
    int DesktopDepth() override;
    bool SetVirtualDepth(int bits) override;
    bool SetVirtualResolution(int width, int height) override;

    // --screenshot: every presentation is read back from the renderer, so the
    // last one can be written at exit.
    void KeepLastFrame() { keepLastFrame_ = true; }
    // The last presentation as RGB, rows top-down; empty when none was read back.
    int LastFrameWidth() const { return lastW_; }
    int LastFrameHeight() const { return lastH_; }
    const std::vector<uint8_t>& LastFrame() const { return lastFrame_; }
    // The game's picture at its own size as last presented (RGB, rows
    // top-down), for Print Screen; false before the first presentation.
    bool PictureRgb(int& w, int& h, std::vector<uint8_t>& rgb) const;

private:
    bool RealDesktop(int& w, int& h, int& depth) const;
    bool EnsureTexture(int w, int h);
    // Presents the picture; with `changed`, only that part is converted and
    // uploaded when the texture still holds the rest.
    bool Show(const PictureView& picture, const ViewRect& view, const PictureRect* changed);
    // Converts area `a` of the tw x th target into `out`, `outPitch` words a row.
    static void Convert(const PictureView& picture, const ViewRect& view, int tw, int th,
                        const DisplayArea& a, uint32_t* out, int outPitch);

    std::shared_ptr<SdlVideo> video_;
    int virtualWidth_ = 0, virtualHeight_ = 0, virtualDepth_ = 0;  // 0 = the real desktop's
    bool keepLastFrame_ = false;
    int lastW_ = 0, lastH_ = 0;
    std::vector<uint8_t> lastFrame_;  // RGB, rows top-down
    std::vector<uint32_t> shown_;     // what the texture holds, pictureW x pictureH
    // What the texture holds: the picture's size and view it was converted with.
    bool kept_ = false;  // false until a full picture was uploaded to a new texture
    ViewRect keptView_;
    int keptPictureWidth_ = 0, keptPictureHeight_ = 0;
};
