#pragma once
#include <cstdint>
#include <vector>

#include "platform/headless/headless_screen.h"
#include "platform/screen.h"

// The page's canvas. The picture is made exactly as the headless display makes
// it (the view stretched to the client size, full screen letterboxed on the
// virtual desktop) and drawn on a canvas of that size, which the page scales
// to fit its window with crisp (nearest-neighbour) pixels.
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

    // Shows the displayed picture again (after a box).
    void ShowPicture();
    // Shows the displayed picture with a box (ARGB pixels, rows top-down) in its
    // middle; a canvas too small for the box grows, black around the picture.
    // The box's top-left corner on the canvas comes back.
    struct Point {
        int x, y;
    };
    Point ShowWithBox(const std::vector<uint32_t>& argb, int width, int height);

private:
    HeadlessScreen display_;
    std::vector<uint8_t> composed_;
};
