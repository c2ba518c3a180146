// A presentation of a changed part must leave the display exactly as a full
// presentation of the new picture would, whatever the view and mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/headless/headless_screen.h"
#include "platform/shared/present_rows.h"

namespace {

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    Picture(int width, int height, int salt) : w(width), h(height), px(size_t(w) * h * 3) {
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + size_t(salt) * 13 + i / 5);
    }
    PictureView View() const { return {px.data(), w, h, w * 3}; }
    // Paints the rectangle (rows from the top) with new values.
    void Paint(const PictureRect& r, int salt) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                for (int b = 0; b < 3; ++b)
                    px[(size_t(h - 1 - y) * w + x) * 3 + b] = uint8_t(salt * 31 + x * 3 + y + b);
    }
};

struct Case {
    const char* name;
    bool fullScreen;
    int desktopW, desktopH;  // the virtual desktop for full screen
    ViewRect view;
    PictureRect changed;
};

TEST(HeadlessPresentChanged, MatchesAFullPresentationOfTheNewPicture) {
    constexpr int W = 40, H = 30;
    const Case cases[] = {
        {"1:1, inside", false, 0, 0, {0, 0, W, H}, {5, 7, 21, 23}},
        {"1:1, at the far corner", false, 0, 0, {0, 0, W, H}, {30, 20, 40, 30}},
        {"1:1, one pixel", false, 0, 0, {0, 0, W, H}, {0, 0, 1, 1}},
        {"enlarged view", false, 0, 0, {10, 5, 13, 11}, {12, 6, 20, 9}},
        {"view beside the change", false, 0, 0, {0, 0, 10, 10}, {20, 20, 30, 30}},
        {"full screen, letterboxed", true, 800, 600, {0, 0, W, H}, {3, 4, 17, 29}},
        {"full screen, shrunk view", true, 800, 600, {2, 3, 36, 20}, {0, 0, 40, 10}},
    };
    for (const Case& c : cases) {
        HeadlessScreen kept, fresh;
        for (HeadlessScreen* s : {&kept, &fresh}) {
            if (c.fullScreen) {
                ASSERT_TRUE(s->SetVirtualResolution(c.desktopW, c.desktopH));
            }
            ASSERT_TRUE(s->Open(c.fullScreen, W, H));
        }
        Picture pic(W, H, 1);
        ASSERT_TRUE(kept.Present(pic.View(), c.view));
        pic.Paint(c.changed, 2);
        ASSERT_TRUE(kept.PresentChanged(pic.View(), c.view, c.changed)) << c.name;
        ASSERT_TRUE(fresh.Present(pic.View(), c.view));
        EXPECT_EQ(kept.DisplayPixels(), fresh.DisplayPixels()) << c.name;
    }
}

// Anything that made the kept display stale makes the next change a full one.
TEST(HeadlessPresentChanged, AStaleDisplayIsPresentedWhole) {
    constexpr int W = 16, H = 12;
    struct Stale {
        const char* name;
        void (*make)(HeadlessScreen&);
        ViewRect second;
    };
    const Stale stale[] = {
        {"another view", [](HeadlessScreen&) {}, {4, 4, 8, 6}},
        {"display reopened", [](HeadlessScreen& s) { s.Open(false, W, H); }, {0, 0, W, H}},
        {"display lost and restored",
         [](HeadlessScreen& s) {
             s.LoseDevice(false);
             s.Restore();
         },
         {0, 0, W, H}},
    };
    for (const Stale& st : stale) {
        HeadlessScreen kept, fresh;
        ASSERT_TRUE(kept.Open(false, W, H));
        ASSERT_TRUE(fresh.Open(false, W, H));
        Picture pic(W, H, 3);
        ASSERT_TRUE(kept.Present(pic.View(), {0, 0, W, H}));
        st.make(kept);
        pic.Paint({0, 0, W, H}, 4);
        // Only one pixel is named as changed, yet every pixel differs.
        ASSERT_TRUE(kept.PresentChanged(pic.View(), st.second, {1, 1, 2, 2})) << st.name;
        ASSERT_TRUE(fresh.Present(pic.View(), st.second));
        EXPECT_EQ(kept.DisplayPixels(), fresh.DisplayPixels()) << st.name;
    }
}

// The display span of a picture span is the set of display pixels whose
// nearest picture pixel lies in it, found here by visiting every display pixel.
TEST(PresentRows, DisplaySpanHoldsExactlyThePixelsShowingTheSpan) {
    struct Geometry {
        int start, size, target;
    };
    const Geometry geometries[] = {{0, 40, 40}, {3, 7, 40}, {0, 40, 13}, {5, 9, 800}, {2, 33, 32}};
    for (const Geometry& g : geometries) {
        for (int from = g.start - 2; from <= g.start + g.size + 1; ++from) {
            for (int to = from + 1; to <= g.start + g.size + 2; ++to) {
                int first = -1, end = -1;
                DisplaySpanOf(from, to, g.start, g.size, g.target, first, end);
                for (int t = 0; t < g.target; ++t) {
                    const int p = g.start + int(int64_t(t) * g.size / g.target);
                    const bool inside = p >= from && p < to;
                    EXPECT_EQ(inside, t >= first && t < end)
                        << g.start << "/" << g.size << "/" << g.target << " [" << from << "," << to
                        << ") t=" << t;
                }
            }
        }
    }
}

// The row conversions on every length around the vector steps, against the
// byte order written out, with guard bytes on both sides left alone.
TEST(PresentRows, RowConversionsOfEveryLength) {
    for (int n = 0; n <= 41; ++n) {
        std::vector<uint8_t> in(size_t(n) * 3 + 8), rgb(size_t(n) * 3 + 8, 0xEE);
        std::vector<uint32_t> argb(size_t(n) + 2, 0xEEEEEEEEu);
        for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 + 11);
        BgrToRgbRow(rgb.data() + 4, in.data() + 4, n);
        BgrToArgbRow(argb.data() + 1, in.data() + 4, n);
        for (int j = 0; j < n; ++j) {
            const uint8_t* p = in.data() + 4 + size_t(j) * 3;
            const uint8_t* o = rgb.data() + 4 + size_t(j) * 3;
            ASSERT_EQ(o[0], p[2]) << n << " px " << j;
            ASSERT_EQ(o[1], p[1]) << n << " px " << j;
            ASSERT_EQ(o[2], p[0]) << n << " px " << j;
            ASSERT_EQ(argb[size_t(j) + 1],
                      0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                << n << " px " << j;
        }
        for (int g = 0; g < 4; ++g) {
            ASSERT_EQ(rgb[size_t(g)], 0xEE) << n;
            ASSERT_EQ(rgb[size_t(n) * 3 + 4 + size_t(g)], 0xEE) << n;
        }
        ASSERT_EQ(argb[0], 0xEEEEEEEEu) << n;
        ASSERT_EQ(argb[size_t(n) + 1], 0xEEEEEEEEu) << n;
    }
}

}  // namespace
