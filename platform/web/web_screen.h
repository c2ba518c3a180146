#pragma once
#include "platform/headless/headless_screen.h"
#include "platform/screen.h"

// The page's canvas. The picture is made exactly as the headless display makes
// it (the view stretched to the client size, full screen letterboxed on the
// virtual desktop) and drawn on a canvas of that size, which the page places
// in its window by the player's scale mode and filter (page/scaling.js).
class WebScreen final : public Screen {
public:
    bool Open(bool fullScreen, int width, int height) override;
    void Close() override { display_.Close(); }
    bool Present(const PictureView& picture, const ViewRect& view) override;
    bool PresentChanged(const PictureView& picture, const ViewRect& view,
                        const PictureRect& changed) override;
    bool IsFullScreen() override { return display_.IsFullScreen(); }
    bool SetFullScreen(bool on) override;
    bool Restore() override { return display_.Restore(); }
    int DesktopWidth() override { return display_.DesktopWidth(); }
    int DesktopHeight() override { return display_.DesktopHeight(); }
    int DesktopDepth() override { return display_.DesktopDepth(); }
    bool SetVirtualDepth(int bits) override { return display_.SetVirtualDepth(bits); }
    bool SetVirtualResolution(int width, int height) override {
        return display_.SetVirtualResolution(width, height);
    }

    // Shows the displayed picture again.
    void ShowPicture();

private:
    HeadlessScreen display_;
};
