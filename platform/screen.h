#pragma once
#include <cstdint>

// A 24-bit picture in the engine's own layout: rows bottom-up, blue green red,
// `stride` bytes from one row to the next.
struct PictureView {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};

struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of the picture, rows counted from the top; right and bottom exclusive.
struct PictureRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// DirectDraw 7 + GDI presentation of the composed picture.
class Screen {
public:
    virtual ~Screen() = default;
    // Opens the display for a picture of width x height, windowed or full screen.
    virtual bool Open(bool fullScreen, int width, int height) = 0;
    virtual void Close() = 0;
    // Shows `view` of the picture stretched (nearest neighbour) to the display.
    // False when the display was lost and cannot present now.
    virtual bool Present(const PictureView& picture, const ViewRect& view) = 0;
    // The same, when the picture differs from the last presentation only inside
    // `changed`: a screen that keeps what it showed converts and uploads just
    // that part, unless the view, mode or size changed since. The default shows
    // everything.
    virtual bool PresentChanged(const PictureView& picture, const ViewRect& view,
                                const PictureRect& changed) {
        (void)changed;
        return Present(picture, view);
    }
    virtual bool IsFullScreen() = 0;
    virtual bool SetFullScreen(bool on) = 0;
    // Restores a lost display; false when it is gone for good.
    virtual bool Restore() = 0;

    // The desktop as the engine sees it (a requested mode is virtual: it is
    // reported here and used for full screen, but the real desktop never changes).
    virtual int DesktopWidth() = 0;
    virtual int DesktopHeight() = 0;
    virtual int DesktopDepth() = 0;
    virtual bool SetVirtualDepth(int bits) = 0;
    virtual bool SetVirtualResolution(int width, int height) = 0;
};
