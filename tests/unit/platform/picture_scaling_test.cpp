/*
 * Checks the arithmetic that places a picture in a drawable area and maps points and rectangles
 * between picture, drawable pixels and window points. One table of placements serves two tests:
 * the first compares PlacePicture with the expected rectangle, the second builds a
 * PictureTransform from that rectangle and maps points there and back at several pixel densities.
 * The remaining tests use worked numbers for single points, rectangles, the choice of filter and
 * the first window scale.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/picture_scaling.h"

namespace {

struct PlaceRow {
    ScaleMode mode;
    ScaledRect bounds;
    int picW, picH;
    ScaledRect expected;
};

// Fit takes the smaller of the two ratios: 1920/640 is 3 and 1080/480 is 2.25, so the picture is
// 1440x1080 with (1920 - 1440) / 2 = 240 to its left. Integer drops the fraction, giving 2x and
// 1280x960. An odd remainder is rounded down: (1279 - 640) / 2 gives 319. Bounds with no width
// give an empty rectangle. New rows also run through the mapping test below.
const PlaceRow kPlaceRows[] = {
    {ScaleMode::Fit, {0, 0, 1920, 1080}, 640, 480, {240, 0, 1440, 1080}},
    {ScaleMode::Integer, {0, 0, 1920, 1080}, 640, 480, {320, 60, 1280, 960}},
    {ScaleMode::Stretch, {0, 0, 1920, 1080}, 640, 480, {0, 0, 1920, 1080}},
    {ScaleMode::Fit, {0, 0, 640, 480}, 640, 480, {0, 0, 640, 480}},
    {ScaleMode::Integer, {0, 0, 640, 480}, 640, 480, {0, 0, 640, 480}},
    {ScaleMode::Integer, {0, 0, 600, 400}, 640, 480, {33, 0, 533, 400}},  // smaller: fit
    {ScaleMode::Fit, {0, 0, 800, 1000}, 640, 480, {0, 200, 800, 600}},
    {ScaleMode::Integer, {0, 0, 1279, 959}, 640, 480, {319, 239, 640, 480}},
    {ScaleMode::Integer, {0, 0, 1280, 1024}, 96, 64, {16, 96, 1248, 832}},
    {ScaleMode::Fit, {100, 50, 800, 600}, 640, 480, {100, 50, 800, 600}},
    {ScaleMode::Fit, {0, 0, 2560, 1440}, 640, 480, {320, 0, 1920, 1440}},
    {ScaleMode::Integer, {0, 0, 2560, 1440}, 640, 480, {320, 0, 1920, 1440}},
    {ScaleMode::Fit, {0, 0, 0, 480}, 640, 480, {0, 0, 0, 0}},
};

std::string Name(const PlaceRow& r) {
    return std::to_string(int(r.mode)) + " " + std::to_string(r.bounds.w) + "x" +
           std::to_string(r.bounds.h) + " <- " + std::to_string(r.picW) + "x" +
           std::to_string(r.picH);
}

TEST(PictureScaling, PlacesThePicture) {
    for (const PlaceRow& r : kPlaceRows) {
        ScaledRect got = PlacePicture(r.mode, r.bounds, r.picW, r.picH);
        EXPECT_EQ(got, r.expected)
            << Name(r) << " gave " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

// Drawable pixels per window point, as num / den.
struct Density {
    int num, den;
};

// Every picture point comes back from the window point SetMouse would use,
// the window point just before a column's first one belongs to the column
// before it, and the bars lie outside the picture.
TEST(PictureScaling, ClientPointsMapBackExactly) {
    for (const PlaceRow& r : kPlaceRows) {
        for (Density d : {Density{1, 1}, Density{2, 1}, Density{3, 2}}) {
            // An empty placement has no columns or rows to map.
            if (r.expected.w == 0) continue;
            // Takes the bounds as centred, with the same margin on both sides: x 100 and width 800
            // make a drawable 1000 wide.
            const int drawW = r.bounds.x * 2 + r.bounds.w, drawH = r.bounds.y * 2 + r.bounds.h;
            const int winW = drawW * d.den / d.num, winH = drawH * d.den / d.num;
            PictureTransform t(r.expected, r.picW, r.picH, drawW, drawH, winW, winH);
            // A picture pixel covers a whole window point only from 1x in points.
            const bool exact = int64_t(r.expected.w) * d.den >= int64_t(r.picW) * d.num &&
                               int64_t(r.expected.h) * d.den >= int64_t(r.picH) * d.num;
            const std::string name =
                Name(r) + " density " + std::to_string(d.num) + "/" + std::to_string(d.den);
            for (int p = 0; exact && p < r.picW; ++p) {
                PicturePoint w = t.PictureToWindow(p, 0);
                ASSERT_EQ(t.WindowToPicture(w.x, w.y).x, p) << name << " column " << p;
                // For column 0 this expects -1, so the mapping has to round down; rounding towards
                // zero would make the last point of the bar part of the picture.
                ASSERT_EQ(t.WindowToPicture(w.x - 1, w.y).x, p - 1) << name << " column " << p;
            }
            for (int p = 0; exact && p < r.picH; ++p) {
                PicturePoint w = t.PictureToWindow(0, p);
                ASSERT_EQ(t.WindowToPicture(w.x, w.y).y, p) << name << " row " << p;
                ASSERT_EQ(t.WindowToPicture(w.x, w.y - 1).y, p - 1) << name << " row " << p;
            }
            // The window's first and last points: the bars are outside, and
            // the far edge of the picture maps one past its last pixel.
            PicturePoint first = t.WindowToPicture(0, 0),
                         last = t.WindowToPicture(winW - 1, winH - 1);
            // The first point is outside only if the left bar is at least one window point wide:
            // at density 3/2 a bar of 240 pixels gives 480 >= 3, while a bar of 0 gives 0 >= 3 and
            // the point is inside.
            EXPECT_EQ(first.x < 0, r.expected.x * d.den >= d.num) << name;
            EXPECT_EQ(last.x >= r.picW,
                      int64_t(winW - 1) * d.num >= int64_t(r.expected.x + r.expected.w) * d.den)
                << name;
            if (exact) {
                EXPECT_EQ(t.WindowToPicture(t.PictureToWindow(r.picW, r.picH).x,
                                            t.PictureToWindow(r.picW, r.picH).y),
                          (PicturePoint{r.picW, r.picH}))
                    << name;
            }
        }
    }
}

TEST(PictureScaling, KnownPoints) {
    struct Row {
        ScaledRect dest;
        int drawW, winW;
        int wx;
        int px;  // picture column under window column wx
    };
    // In the first group a column is 1440/640 = 2.25 pixels wide: point 242 gives 2 / 2.25, which
    // is column 0, and 243 gives 3 / 2.25, which is column 1. In the second, point 161 is drawable
    // pixel 322, and 2 / 3 is still column 0. Columns -1 and 640 are the bars.
    for (const Row& r : std::initializer_list<Row>{
             {{240, 0, 1440, 1080}, 1920, 1920, 239, -1},
             {{240, 0, 1440, 1080}, 1920, 1920, 240, 0},
             {{240, 0, 1440, 1080}, 1920, 1920, 242, 0},  // 2.25 pixels a column
             {{240, 0, 1440, 1080}, 1920, 1920, 243, 1},
             {{240, 0, 1440, 1080}, 1920, 1920, 1679, 639},
             {{240, 0, 1440, 1080}, 1920, 1920, 1680, 640},
             {{320, 0, 1920, 1440}, 2560, 1280, 160, 0},  // HiDPI 2x: 1.5 points a column
             {{320, 0, 1920, 1440}, 2560, 1280, 161, 0},
             {{320, 0, 1920, 1440}, 2560, 1280, 162, 1},
             {{320, 0, 1920, 1440}, 2560, 1280, 1119, 639},
             {{320, 0, 1920, 1440}, 2560, 1280, 1120, 640},
         }) {
        // The widths stand in for the heights too, since only columns are compared.
        PictureTransform t(r.dest, 640, 480, r.drawW, r.drawW, r.winW, r.winW);
        EXPECT_EQ(t.WindowToPicture(r.wx, 0).x, r.px) << r.drawW << "/" << r.winW << " " << r.wx;
    }
}

TEST(PictureScaling, RectanglesInDrawableAndWindow) {
    PictureTransform t({240, 0, 1440, 1080}, 640, 480, 1920, 1080, 960, 540);
    EXPECT_EQ(t.PictureToDrawable({0, 0, 640, 480}), (ScaledRect{240, 0, 1440, 1080}));
    // Edges are scaled and rounded up one by one, and the size is their difference: left 240 +
    // 2.25 becomes 243, right 240 + 6.75 becomes 247, so the width is 4. Rows run from 4.5 to
    // 13.5, which gives 5 to 14.
    EXPECT_EQ(t.PictureToDrawable({1, 2, 2, 4}), (ScaledRect{243, 5, 4, 9}));
    // Here the rectangle grows outwards to whole window points, so that it covers every pixel: 243
    // / 2 goes down to 121 and 247 / 2 up to 124, a width of 3.
    EXPECT_EQ(t.DrawableToWindow({243, 5, 4, 9}), (ScaledRect{121, 2, 3, 5}));
}

TEST(PictureScaling, FilterAndFirstScale) {
    // At exactly 2x a smooth filter gives way to nearest; at 2.25x the choice stands. Nearest is
    // never turned into smooth.
    EXPECT_EQ(FilterFor(ScaleFilter::Smooth, {0, 0, 1280, 960}, 640, 480), ScaleFilter::Nearest);
    EXPECT_EQ(FilterFor(ScaleFilter::Smooth, {0, 0, 1440, 1080}, 640, 480), ScaleFilter::Smooth);
    EXPECT_EQ(FilterFor(ScaleFilter::Nearest, {0, 0, 1440, 1080}, 640, 480), ScaleFilter::Nearest);
    struct Row {
        int picW, picH, deskW, deskH, scale;
    };
    // The scale is the largest whole number that fits in 80 % of the desktop both ways: for 96x64
    // on 1280x1024, 1024 / 96 gives 10 and 819 / 64 gives 12, so 10 is taken.
    for (const Row& r : std::initializer_list<Row>{
             {640, 480, 1280, 800, 1},   // 80 %: 1024 x 640
             {640, 480, 1920, 1080, 1},  // 1536 x 864
             {640, 480, 2560, 1440, 2},  // 2048 x 1152
             {640, 480, 3840, 2160, 3},  // 3072 x 1728
             {320, 240, 1920, 1080, 3},
             {800, 600, 640, 480, 1},  // never below 1x
             {96, 64, 1280, 1024, 10},
         })
        EXPECT_EQ(InitialScale(r.picW, r.picH, r.deskW, r.deskH), r.scale)
            << r.picW << "x" << r.picH << " on " << r.deskW << "x" << r.deskH;
    // Mode names are matched with their case, so "Fit" is refused.
    for (std::string_view bad : {"", "Fit", "zoom"}) EXPECT_FALSE(ParseScaleMode(bad)) << bad;
    EXPECT_EQ(ParseScaleMode("integer"), ScaleMode::Integer);
    EXPECT_EQ(ParseScaleFilter("smooth"), ScaleFilter::Smooth);
    EXPECT_FALSE(ParseScaleFilter("linear"));
}

}  // namespace
