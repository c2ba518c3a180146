#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// How the desktop places the game's picture in its window: the one transform
// the presentation, the pointer, SetMouse, menus and the input box's caret and
// composition all go through, so what the player clicks is what the scripts
// hit-test. Nothing here talks to SDL.
//
// Three spaces: the picture (the game's client area, picW x picH), the
// drawable (the window's real pixels, larger than its points on a HiDPI
// desktop) and the window's points (where the pointer is reported).

enum class ScaleMode { Fit, Integer, Stretch };
enum class ScaleFilter { Nearest, Smooth };

std::optional<ScaleMode> ParseScaleMode(std::string_view name);
std::optional<ScaleFilter> ParseScaleFilter(std::string_view name);

struct ScaledRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScaledRect&) const = default;
};

// Where a picW x picH picture lands inside `bounds` (drawable pixels):
// Fit: the largest area of the picture's shape, centred (letterboxed);
// Integer: the largest whole multiple, centred, or Fit when even 1x is too big;
// Stretch: all of `bounds`.
ScaledRect PlacePicture(ScaleMode mode, const ScaledRect& bounds, int picW, int picH);

// A whole multiple in both directions: drawn nearest whatever the filter, so
// text stays crisp.
bool IsWholeMultiple(const ScaledRect& dest, int picW, int picH);

// The chosen filter as drawn: nearest at whole multiples.
ScaleFilter FilterFor(ScaleFilter chosen, const ScaledRect& dest, int picW, int picH);

struct PicturePoint {
    int x = 0, y = 0;
    bool operator==(const PicturePoint&) const = default;
};

// Picture <-> window points for a picture drawn at `dest` in a drawable of
// drawW x drawH pixels showing a window of winW x winH points.
class PictureTransform {
public:
    PictureTransform() = default;
    PictureTransform(const ScaledRect& dest, int picW, int picH, int drawW, int drawH, int winW,
                     int winH);

    // The picture point under window point (wx, wy); outside the picture
    // (the bars) it is outside [0, picW) x [0, picH).
    PicturePoint WindowToPicture(int wx, int wy) const;
    // The first window point whose picture point is (px, py); when a picture
    // pixel covers at least one window point, WindowToPicture gives (px, py)
    // back.
    PicturePoint PictureToWindow(int px, int py) const;
    // A picture rectangle in drawable pixels (edges mapped, so neighbours meet).
    ScaledRect PictureToDrawable(const ScaledRect& r) const;
    // Drawable pixels to window points (the input method's candidate window).
    ScaledRect DrawableToWindow(const ScaledRect& r) const;

    const ScaledRect& Dest() const { return dest_; }
    bool Valid() const { return picW_ > 0 && picH_ > 0 && dest_.w > 0 && dest_.h > 0; }

private:
    ScaledRect dest_;
    int picW_ = 0, picH_ = 0;
    int drawW_ = 1, drawH_ = 1, winW_ = 1, winH_ = 1;
};

// The first window's size: the largest whole multiple of the picture that
// fits `share` percent of the desktop (at least 1x).
int InitialScale(int picW, int picH, int desktopW, int desktopH, int sharePercent = 80);
