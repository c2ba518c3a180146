/*
 * Works out where a picture lands in the area it is drawn to, and converts points and rectangles
 * between picture, drawable and window. PlacePicture gives the destination rectangle, FilterFor
 * settles the filter from it, and PictureTransform keeps it together with the three sizes for the
 * conversions. The scaling is done in whole numbers, with 64-bit products and explicit rounding
 * down or up, so that the two directions agree.
 */
#include "platform/desktop/picture_scaling.h"

#include <algorithm>

namespace {

// C++ division rounds toward zero, so a negative inexact quotient needs one less: -7 / 2 gives -3,
// and the floor is -4.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

ScaledRect Centred(const ScaledRect& bounds, int w, int h) {
    return {bounds.x + (bounds.w - w) / 2, bounds.y + (bounds.h - h) / 2, w, h};
}

// The tighter side fills the bounds and the other follows from the picture's shape: 640x480 in
// 1920x1080 is limited by height and becomes 1440x1080, centred at x = 240.
ScaledRect Fit(const ScaledRect& b, int picW, int picH) {
    // Compare the shapes in whole numbers: b.w / b.h against picW / picH.
    if (int64_t(b.w) * picH <= int64_t(b.h) * picW)
        return Centred(b, b.w, int(int64_t(b.w) * picH / picW));
    return Centred(b, int(int64_t(b.h) * picW / picH), b.h);
}

}  // namespace

std::optional<ScaleMode> ParseScaleMode(std::string_view name) {
    if (name == "fit") return ScaleMode::Fit;
    if (name == "integer") return ScaleMode::Integer;
    if (name == "stretch") return ScaleMode::Stretch;
    return std::nullopt;
}

std::optional<ScaleFilter> ParseScaleFilter(std::string_view name) {
    if (name == "nearest") return ScaleFilter::Nearest;
    if (name == "smooth") return ScaleFilter::Smooth;
    return std::nullopt;
}

ScaledRect PlacePicture(ScaleMode mode, const ScaledRect& bounds, int picW, int picH) {
    if (picW <= 0 || picH <= 0 || bounds.w <= 0 || bounds.h <= 0) return {bounds.x, bounds.y, 0, 0};
    switch (mode) {
        case ScaleMode::Stretch:
            return bounds;
        case ScaleMode::Integer: {
            // The largest whole factor that fits both ways: 640x480 in 1920x1080 allows 3 across
            // but 2 down, giving 1280x960 at 320,60. Bounds smaller than the picture give 0 and
            // fall back to Fit.
            int k = std::min(bounds.w / picW, bounds.h / picH);
            if (k >= 1) return Centred(bounds, picW * k, picH * k);
            return Fit(bounds, picW, picH);
        }
        case ScaleMode::Fit:
            break;
    }
    return Fit(bounds, picW, picH);
}

bool IsWholeMultiple(const ScaledRect& dest, int picW, int picH) {
    return picW > 0 && picH > 0 && dest.w > 0 && dest.h > 0 && dest.w % picW == 0 &&
           dest.h % picH == 0;
}

// At a whole multiple each picture pixel covers an equal block, so nearest is exact and overrides
// the chosen filter.
ScaleFilter FilterFor(ScaleFilter chosen, const ScaledRect& dest, int picW, int picH) {
    return IsWholeMultiple(dest, picW, picH) ? ScaleFilter::Nearest : chosen;
}

// The drawable and window sizes are raised to at least 1 because DrawableToWindow divides by them
// without asking Valid().
PictureTransform::PictureTransform(const ScaledRect& dest, int picW, int picH, int drawW, int drawH,
                                   int winW, int winH)
    : dest_(dest),
      picW_(picW),
      picH_(picH),
      drawW_(std::max(drawW, 1)),
      drawH_(std::max(drawH, 1)),
      winW_(std::max(winW, 1)),
      winH_(std::max(winH, 1)) {}

// A window point w is at drawable position w * draw / win; the picture point
// there is floor((w * draw / win - dest.x) * pic / dest.w), computed exactly.
PicturePoint PictureTransform::WindowToPicture(int wx, int wy) const {
    if (!Valid()) return {wx, wy};
    // Floor keeps points just left of or above the picture negative. With a window of 960, a
    // drawable of 1920 and 640 pixels drawn 1440 wide from 240, window x 120 gives 0 and 119 gives
    // -1, where plain division would give 0 for both.
    auto axis = [](int w, int origin, int length, int pic, int draw, int win) {
        return int(
            FloorDiv((int64_t(w) * draw - int64_t(origin) * win) * pic, int64_t(win) * length));
    };
    return {axis(wx, dest_.x, dest_.w, picW_, drawW_, winW_),
            axis(wy, dest_.y, dest_.h, picH_, drawH_, winH_)};
}

// The smallest w with w * draw * pic >= p * win * length + origin * win * pic.
PicturePoint PictureTransform::PictureToWindow(int px, int py) const {
    if (!Valid()) return {px, py};
    // Rounding up makes the window point map back to the same picture pixel when the picture is
    // not shrunk: in the example above, pixel 1 is at 121.125, so it gives 122, which converts
    // back to 1.
    auto axis = [](int p, int origin, int length, int pic, int draw, int win) {
        return int(
            CeilDiv(int64_t(p) * win * length + int64_t(origin) * win * pic, int64_t(draw) * pic));
    };
    return {axis(px, dest_.x, dest_.w, picW_, drawW_, winW_),
            axis(py, dest_.y, dest_.h, picH_, drawH_, winH_)};
}

ScaledRect PictureTransform::PictureToDrawable(const ScaledRect& r) const {
    if (!Valid()) return r;
    // The first drawable pixel at or past a picture edge.
    auto edge = [](int p, int origin, int length, int pic) {
        return origin + int(CeilDiv(int64_t(p) * length, pic));
    };
    // Both edges are rounded by the same rule and the size is their difference, so neighbouring
    // rectangles meet without gap or overlap. At a scale of 2.25, pixel 0 covers 0 to 3 and pixel
    // 1 covers 3 to 5.
    int x0 = edge(r.x, dest_.x, dest_.w, picW_), x1 = edge(r.x + r.w, dest_.x, dest_.w, picW_);
    int y0 = edge(r.y, dest_.y, dest_.h, picH_), y1 = edge(r.y + r.h, dest_.y, dest_.h, picH_);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rounds outward so that the window rectangle covers the whole drawable one: at two drawable
// pixels per window unit, 3 to 5 becomes 1 to 3.
ScaledRect PictureTransform::DrawableToWindow(const ScaledRect& r) const {
    int x0 = int(FloorDiv(int64_t(r.x) * winW_, drawW_));
    int y0 = int(FloorDiv(int64_t(r.y) * winH_, drawH_));
    int x1 = int(CeilDiv(int64_t(r.x + r.w) * winW_, drawW_));
    int y1 = int(CeilDiv(int64_t(r.y + r.h) * winH_, drawH_));
    return {x0, y0, x1 - x0, y1 - y0};
}

int InitialScale(int picW, int picH, int desktopW, int desktopH, int sharePercent) {
    if (picW <= 0 || picH <= 0 || desktopW <= 0 || desktopH <= 0) return 1;
    // The whole factor at which the picture stays within the given share of the desktop on both
    // axes. For 640x480 on 1920x1080 at 90 percent, both axes give 2. The clamp keeps a picture
    // too big for its share at 1.
    int64_t k = std::min(int64_t(desktopW) * sharePercent / (100 * int64_t(picW)),
                         int64_t(desktopH) * sharePercent / (100 * int64_t(picH)));
    return int(std::clamp<int64_t>(k, 1, 16));
}
