/*
 * Checks the blit functions one rule at a time on bitmaps small enough to work out by hand. The
 * blend arithmetic is pinned first with literal results; later tests build their expected colours
 * with BlendChannel, so they check which colour and weight a pixel gets. The clipping tests send
 * one shared table of rectangles through plain, keyed and masked draws and compare the whole
 * destination with a per-pixel model. The remaining tests cover fills and raw copies, where a
 * destination mask plane decides whether the key applies and some rectangles that stick out are
 * refused instead of clipped.
 */
#include "gfx/blit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/unit/gfx/gfx_fixture.h"

namespace {

// EXPECT_TRUE is used because the ASSERT macros return without a value and so need a void
// function. The tests below count on the result having black pixels and, where there is a mask,
// mask bytes of 255.
Bitmap Blank(uint16_t w, uint16_t h, bool mask = false) {
    Bitmap b;
    EXPECT_TRUE(b.CreateBlank(w, h, mask));
    return b;
}

TEST(Blend, EdgesOfTheWeight) {
    struct Case {
        uint8_t d, c;
        int32_t a;
        uint8_t out;
        const char* name;
    };
    // The results follow from rounding the product down. 255 * 255 / 256 is just above 254, so
    // weight 255 stops one short of the colour. -255 * 128 / 256 is -127.5, which goes down to
    // -128 and gives 127. Weight -256 gives 50 - 150 = -100, stored as 156, and weight 512 gives
    // 510, stored as 254.
    for (const Case& k : std::initializer_list<Case>{
             {0, 255, 255, 254, "255 does not reach the colour"},
             {255, 0, 128, 127, "darker colour at half weight"},
             {20, 10, 1, 19, "any weight over a brighter destination lowers it"},
             {10, 20, 1, 10, "a small weight toward a brighter colour does nothing"},
             {50, 200, 0, 50, "weight 0 keeps the destination"},
             {50, 200, 256, 200, "weight 256 gives the colour"},
             {200, 50, 256, 50, "weight 256 downward"},
             {50, 200, -1, 49, "weight -1 rounds toward minus infinity"},
             {50, 200, -256, 156, "weight -256 wraps modulo 256"},
             {0, 255, 512, 254, "weight 512 overshoots and wraps"},
         })
        EXPECT_EQ(BlendChannel(k.d, k.c, k.a), k.out) << k.name;
}

// Every member of the family on one source pixel over one destination pixel.
TEST(DrawRect, MembersPerPixel) {
    // The five colours differ from one another, so the result tells whether a pixel was skipped,
    // copied or replaced.
    const Px key = {1, 2, 3}, from = {4, 5, 6}, to = {200, 100, 50};
    const Px other = {10, 220, 30}, under = {90, 90, 90};
    auto blend = [](Px d, Px c, int a) {
        return Px{BlendChannel(d[0], c[0], a), BlendChannel(d[1], c[1], a),
                  BlendChannel(d[2], c[2], a)};
    };
    // The number that opens each name is the sum of the switches that are on: 1 for replaceOn, 2
    // for mask, 4 for keyOn and 8 for a level other than -1. The mask byte a is set only when the
    // source has a mask plane.
    struct Case {
        const char* name;
        bool keyOn, mask, replaceOn;
        int32_t level;
        Px src;
        uint8_t a;
        Px expect;
    };
    // Two rows tell the level's two readings apart. In member 10, 0x140 counts as its low byte
    // 0x40, so mask 200 is cut to 64. In member 11 a replaced pixel takes 300 whole: its first
    // channel becomes 90 + 110 * 300 / 256 = 218, where the low byte 44 would give 108.
    const std::initializer_list<Case> cases = {
        {"0 plain copy", false, false, false, -1, other, 0, other},
        {"1 replaced", false, false, true, -1, from, 0, to},
        {"1 not replaced", false, false, true, -1, other, 0, other},
        {"2 mask 0 skips", false, true, false, -1, other, 0, under},
        {"2 mask blends", false, true, false, -1, other, 128, blend(under, other, 128)},
        {"3 replaced blends replaceTo", false, true, true, -1, from, 128, blend(under, to, 128)},
        {"3 replaced with mask 0 skips", false, true, true, -1, from, 0, under},
        {"4 key skips", true, false, false, -1, key, 0, under},
        {"4 other copies", true, false, false, -1, other, 0, other},
        {"5 key skips", true, false, true, -1, key, 0, under},
        {"5 replaced", true, false, true, -1, from, 0, to},
        {"6 key skips despite mask", true, true, false, -1, key, 255, under},
        {"6 other blends", true, true, false, -1, other, 64, blend(under, other, 64)},
        {"7 replaced blends with mask", true, true, true, -1, from, 100, blend(under, to, 100)},
        {"8 level without mask copies", false, false, false, 64, other, 0, other},
        {"9 replacement ignored", false, false, true, 64, from, 0, from},
        {"10 mask above level takes level", false, true, false, 64, other, 200,
         blend(under, other, 64)},
        {"10 mask below level takes mask", false, true, false, 64, other, 30,
         blend(under, other, 30)},
        {"10 level uses its low byte", false, true, false, 0x140, other, 200,
         blend(under, other, 0x40)},
        {"10 mask 0 skips", false, true, false, 64, other, 0, under},
        {"11 replaced takes level", false, true, true, 64, from, 200, blend(under, to, 64)},
        {"11 others take mask", false, true, true, 64, other, 200, blend(under, other, 200)},
        {"11 replaced takes the whole level", false, true, true, 300, from, 200,
         blend(under, to, 300)},
        {"12 key copied opaquely", true, false, false, 64, key, 0, key},
        {"13 key copied opaquely", true, false, true, 64, key, 0, key},
        {"14 mask ignored", true, true, false, 64, other, 0, other},
        {"15 key skips", true, true, true, 64, key, 255, under},
        {"15 replaced takes level", true, true, true, 64, from, 200, blend(under, to, 64)},
        {"15 others take mask", true, true, true, 64, other, 200, blend(under, other, 200)},
        {"15 mask 0 skips", true, true, true, 64, from, 0, under},
    };
    for (const Case& k : cases) {
        Bitmap dst = Blank(1, 1);
        Bitmap src = Blank(1, 1, k.mask);
        SetPixel(dst, 0, 0, under);
        SetPixel(src, 0, 0, k.src);
        if (k.mask) *src.MaskAt(0, 0) = k.a;
        src.keyEnabled = k.keyOn;
        // The key and replacement colours are set in every case, even with their switches off, so
        // the rows also show that a colour alone has no effect.
        src.keyColor = key;
        src.replaceEnabled = k.replaceOn;
        src.replaceFrom = from;
        src.replaceTo = to;
        src.opacityLevel = k.level;
        EXPECT_TRUE(DrawRect(dst, src, 0, 0, 0, 0, 1, 1)) << k.name;
        EXPECT_EQ(PixelOf(dst, 0, 0), k.expect) << k.name;
    }
}

// A replaced pixel stands on each side of an ordinary one, so a choice or colour carried over from
// the previous pixel would show at column 1 or 2.
TEST(DrawRect, EachDestinationPixelTakesItsOwnSourcePixel) {
    Bitmap dst = Blank(3, 1);
    Bitmap src = Blank(3, 1);
    SetPixel(src, 0, 0, {4, 5, 6});
    SetPixel(src, 1, 0, {7, 8, 9});
    SetPixel(src, 2, 0, {4, 5, 6});
    src.replaceEnabled = 1;
    src.replaceFrom = {4, 5, 6};
    src.replaceTo = {1, 1, 1};
    DrawRect(dst, src, 0, 0, 0, 0, 3, 1);
    EXPECT_EQ(PixelOf(dst, 0, 0), (Px{1, 1, 1}));
    EXPECT_EQ(PixelOf(dst, 1, 0), (Px{7, 8, 9}));
    EXPECT_EQ(PixelOf(dst, 2, 0), (Px{1, 1, 1}));
}

// The source mask of 200 takes part in the blend, but the destination's own mask plane must keep
// its 7.
TEST(DrawRect, DestinationMaskNeverWritten) {
    Bitmap dst = Blank(2, 2, true);
    FillAll(dst, {0, 0, 0}, 7);
    Bitmap src = Blank(2, 2, true);
    FillAll(src, {9, 9, 9}, 200);
    DrawRect(dst, src, 0, 0, 0, 0, 2, 2);
    EXPECT_EQ(*dst.MaskAt(1, 1), 7);
}

TEST(DrawRect, DestinationWithoutPixelsFails) {
    Bitmap dst;
    Bitmap src = Blank(2, 2);
    EXPECT_FALSE(DrawRect(dst, src, 0, 0, 0, 0, 2, 2));
}

// The model of every clipped copy: pixel j, i of the rectangle is drawn when
// both its destination and its source position lie inside their bitmaps.
struct ClipCase {
    const char* name;
    // Positions are signed and sizes unsigned 16-bit values, so a far edge can reach 32767 + 65535
    // = 98302. Sums of the two need a wider type than either.
    int16_t dx, dy, sx, sy;
    uint16_t w, h;
};
// The tests use a destination of 8 x 6 and a source of 5 x 4. In "negative source" the columns j 0
// to 2 fall left of the source, so drawing starts at j 3, which puts source column 0 at
// destination column 2 + 3 = 5. In "largest size" the destination's column 0 is j 32768, far
// beyond the source, so nothing is drawn.
const std::initializer_list<ClipCase> kClipCases = {
    {"inside", 1, 1, 0, 0, 3, 2},
    {"past the right and bottom edges", 6, 4, 0, 0, 10, 10},
    {"negative destination", -2, -3, 0, 0, 5, 5},
    {"negative source", 2, 1, -3, -2, 6, 6},
    {"both negative", -1, -1, -2, -2, 9, 9},
    {"wholly left", -20, 0, 0, 0, 10, 3},
    {"wholly above", 0, -30, 0, 0, 3, 10},
    {"destination beyond", 8, 0, 0, 0, 3, 3},
    {"source beyond", 0, 0, 5, 0, 3, 3},
    {"largest size", -32768, -32768, 0, 0, 65535, 65535},
    {"largest position", 32767, 32767, 32767, 32767, 65535, 65535},
    {"zero size", 0, 0, 0, 0, 0, 0},
};

// Walks the whole destination, not just the rectangle, so a stray write outside it fails as well.
// A failed ASSERT_EQ returns from this helper only, and the caller goes on with the next case.
void ExpectClippedCopy(const char* op, const ClipCase& k, const Bitmap& before, const Bitmap& after,
                       const Bitmap& src) {
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            // Working back from the destination pixel in int avoids 16-bit wrap. For "both
            // negative", x 0 gives j 1 and source column -1, which is not drawn; x 1 gives j 2 and
            // source column 0, which is.
            int j = x - k.dx, i = y - k.dy;
            int sx = k.sx + j, sy = k.sy + i;
            bool drawn = j >= 0 && j < k.w && i >= 0 && i < k.h && sx >= 0 && sx < src.width &&
                         sy >= 0 && sy < src.height;
            Px want = drawn ? PixelOf(src, sx, sy) : PixelOf(before, x, y);
            ASSERT_EQ(PixelOf(after, x, y), want)
                << op << ": " << k.name << " at " << x << "," << y;
        }
}

TEST(Clipping, CopiesStayInsideBothBitmaps) {
    using Op = std::function<void(Bitmap&, const Bitmap&, const ClipCase&)>;
    const std::pair<const char*, Op> ops[] = {
        {"DrawRect plain",
         [](Bitmap& d, const Bitmap& s, const ClipCase& k) {
             DrawRect(d, s, k.dx, k.dy, k.sx, k.sy, k.w, k.h);
         }},
        {"DrawRect keyed",
         [](Bitmap& d, const Bitmap& s, const ClipCase& k) {
             // The source is const, so the key is set on a copy. With a key that no pixel has, the
             // result must equal a plain copy, which lets one model serve all three operations.
             Bitmap keyed = s;
             keyed.keyEnabled = 1;
             keyed.keyColor = {255, 255, 255};  // no pattern pixel has it
             DrawRect(d, keyed, k.dx, k.dy, k.sx, k.sy, k.w, k.h);
         }},
        {"CopyRectGdi",
         [](Bitmap& d, const Bitmap& s, const ClipCase& k) {
             CopyRectGdi(d, s, k.dx, k.dy, k.sx, k.sy, k.w, k.h);
         }},
    };
    for (const auto& [name, op] : ops)
        for (const ClipCase& k : kClipCases) {
            Bitmap dst = Blank(8, 6);
            // The destination gets a pattern of its own, so a pixel left alone can be told from
            // one that was drawn by mistake.
            FillPattern(dst, 50);
            Bitmap src = Blank(5, 4);
            FillPattern(src);
            Bitmap before = dst;
            op(dst, src, k);
            ExpectClippedCopy(name, k, before, dst, src);
        }
}

TEST(Clipping, MaskedMembersStayInsideBothBitmaps) {
    for (const ClipCase& k : kClipCases) {
        Bitmap dst = Blank(8, 6);
        FillPattern(dst, 50);
        Bitmap src = Blank(5, 4, true);
        FillPattern(src);
        src.replaceEnabled = 1;
        // No pattern pixel has this colour, so nothing is replaced and the level of 300 is never
        // used as a weight. Weight 255 still does not give a plain copy, so the model has to blend
        // with the earlier destination pixel.
        src.replaceFrom = {255, 255, 255};
        src.opacityLevel = 300;  // member 11, every mask byte 255: weight 255
        Bitmap before = dst;
        DrawRect(dst, src, k.dx, k.dy, k.sx, k.sy, k.w, k.h);
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                int j = x - k.dx, i = y - k.dy, sx = k.sx + j, sy = k.sy + i;
                bool drawn = j >= 0 && j < k.w && i >= 0 && i < k.h && sx >= 0 && sx < 5 &&
                             sy >= 0 && sy < 4;
                Px want = PixelOf(before, x, y);
                if (drawn) {
                    Px c = PixelOf(src, sx, sy);
                    for (int b = 0; b < 3; ++b)
                        want[size_t(b)] = BlendChannel(want[size_t(b)], c[size_t(b)], 255);
                }
                ASSERT_EQ(PixelOf(dst, x, y), want) << k.name << " at " << x << "," << y;
            }
    }
}

// No single copying order passes all offsets. With {2, 0}, going left to right overwrites source
// pixels before they are read; with {-1, -1}, going bottom up and right to left does the same.
// With {3, 3} the two rectangles share just the pixel at 4, 4.
TEST(Clipping, OverlappingRectanglesOfOneBitmap) {
    for (auto [dx, dy] : std::initializer_list<std::pair<int16_t, int16_t>>{
             {1, 1}, {-1, -1}, {2, 0}, {0, -1}, {3, 3}}) {
        Bitmap b = Blank(8, 8);
        FillPattern(b);
        Bitmap original = b;
        CopyRectGdi(b, b, int16_t(1 + dx), int16_t(1 + dy), 1, 1, 4, 4);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                ASSERT_EQ(PixelOf(b, 1 + dx + j, 1 + dy + i), PixelOf(original, 1 + j, 1 + i))
                    << dx << "," << dy << " pixel " << j << "," << i;
        // The per-pixel members read the source as it was, too.
        Bitmap c = original;
        // The key matches no pixel, so every pixel must still arrive; it is there to leave the
        // plain copy path.
        c.keyEnabled = 1;
        c.keyColor = {255, 255, 255};
        DrawRect(c, c, int16_t(1 + dx), int16_t(1 + dy), 1, 1, 4, 4);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                ASSERT_EQ(PixelOf(c, 1 + dx + j, 1 + dy + i), PixelOf(original, 1 + j, 1 + i))
                    << "keyed " << dx << "," << dy;
    }
}

// The rectangle covers columns -10 to 89. Its first ten source columns are lost, column 0 shows
// source column 10, and columns from 90 on stay black.
TEST(DrawRect, NegativeDestinationShiftsTheSource) {
    Bitmap dst = Blank(100, 1);
    Bitmap src = Blank(100, 1);
    FillPattern(src);
    DrawRect(dst, src, -10, 0, 0, 0, 100, 1);
    EXPECT_EQ(PixelOf(dst, 0, 0), PixelOf(src, 10, 0));
    EXPECT_EQ(PixelOf(dst, 89, 0), PixelOf(src, 99, 0));
    EXPECT_EQ(PixelOf(dst, 90, 0), (Px{0, 0, 0}));
}

TEST(FillRect, ColourAndClipping) {
    struct Case {
        const char* name;
        int x, y, w, h;
        bool result;
        int x0, y0, x1, y1;  // expected filled area, exclusive ends
    };
    // Width 0 runs from x 2 to the right edge at 6. A negative position cuts the size and keeps
    // the far edge: -2 + 4 = 2. A rectangle wholly to the left fills nothing yet returns true,
    // while a position at or beyond the width or height returns false.
    for (const Case& k : std::initializer_list<Case>{
             {"inside", 1, 1, 2, 2, true, 1, 1, 3, 3},
             {"width 0 reaches the right edge", 2, 1, 0, 1, true, 2, 1, 6, 2},
             {"past the edges", 4, 3, 10, 10, true, 4, 3, 6, 4},
             {"negative position keeps the far edge", -2, -1, 4, 3, true, 0, 0, 2, 2},
             {"wholly left", -10, 0, 5, 2, true, 0, 0, 0, 0},
             {"x at the width", 6, 0, 1, 1, false, 0, 0, 0, 0},
             {"y beyond", 0, 9, 1, 1, false, 0, 0, 0, 0},
         }) {
        Bitmap b = Blank(6, 4, true);
        EXPECT_EQ(FillRect(b, k.x, k.y, k.w, k.h, 0x0000FF, 77), k.result) << k.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                bool in = x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
                // The colour 0x0000FF is expected as {0, 0, 255}: its low byte is red, and a pixel
                // stores blue, green, red.
                ASSERT_EQ(PixelOf(b, x, y), (in ? Px{0, 0, 255} : Px{0, 0, 0}))
                    << k.name << " at " << x << "," << y;
                ASSERT_EQ(*b.MaskAt(x, y), in ? 77 : 255) << k.name;
            }
    }
}

// With a mask plane in the destination, colours and mask bytes are copied as they are and the key
// is ignored. Without one, the key colour is skipped. Neither copy blends: the pixel with mask 200
// arrives as {9, 9, 9}.
TEST(CopyRectRaw, KeyedSourceIntoDestinationWithAndWithoutMask) {
    Bitmap src = Blank(2, 1, true);
    SetPixel(src, 0, 0, {1, 2, 3});
    SetPixel(src, 1, 0, {9, 9, 9});
    *src.MaskAt(0, 0) = 0;
    *src.MaskAt(1, 0) = 200;
    src.keyEnabled = 1;
    src.keyColor = {1, 2, 3};

    Bitmap masked = Blank(2, 1, true);
    FillAll(masked, {50, 50, 50}, 100);
    EXPECT_TRUE(CopyRectRaw(masked, src, 0, 0, 0, 0, 2, 1));
    EXPECT_EQ(PixelOf(masked, 0, 0), (Px{1, 2, 3}));  // every pixel, key colour included
    EXPECT_EQ(*masked.MaskAt(0, 0), 0);
    EXPECT_EQ(*masked.MaskAt(1, 0), 200);

    Bitmap plain = Blank(2, 1);
    FillAll(plain, {50, 50, 50});
    EXPECT_TRUE(CopyRectRaw(plain, src, 0, 0, 0, 0, 2, 1));
    EXPECT_EQ(PixelOf(plain, 0, 0), (Px{50, 50, 50}));
    EXPECT_EQ(PixelOf(plain, 1, 0), (Px{9, 9, 9}));
}

TEST(CopyRectRaw, ReplacingCopyAndMaskLevels) {
    struct Case {
        const char* name;
        bool dstMask;
        int32_t level;
        uint8_t replacedMask, otherMask;
    };
    // With a level, a replaced pixel's mask becomes the level's low byte, so 0x1AB gives 0xAB; the
    // other pixel keeps its source mask of 20. At level -1 both source masks are copied. The first
    // case has no destination mask, so its two mask values are not checked.
    for (const Case& k : std::initializer_list<Case>{
             {"no destination mask", false, -1, 0, 0},
             {"masks without level", true, -1, 10, 20},
             {"masks with level", true, 0x1AB, 0xAB, 20},
         }) {
        Bitmap src = Blank(2, 1, true);
        SetPixel(src, 0, 0, {4, 5, 6});
        SetPixel(src, 1, 0, {7, 7, 7});
        *src.MaskAt(0, 0) = 10;
        *src.MaskAt(1, 0) = 20;
        src.replaceEnabled = 1;
        src.replaceFrom = {4, 5, 6};
        src.replaceTo = {1, 1, 1};
        src.opacityLevel = k.level;
        Bitmap dst = Blank(2, 1, k.dstMask);
        EXPECT_TRUE(CopyRectRaw(dst, src, 0, 0, 0, 0, 2, 1)) << k.name;
        EXPECT_EQ(PixelOf(dst, 0, 0), (Px{1, 1, 1})) << k.name;
        EXPECT_EQ(PixelOf(dst, 1, 0), (Px{7, 7, 7})) << k.name;
        if (k.dstMask) {
            EXPECT_EQ(*dst.MaskAt(0, 0), k.replacedMask) << k.name;
            EXPECT_EQ(*dst.MaskAt(1, 0), k.otherMask) << k.name;
        }
    }
}

// Unlike DrawRect, these copies do not clip: a rectangle that leaves the bitmap must return false.
TEST(CopyRectRaw, RectanglesOutsideAreRefusedWhereTheRuleSaysSo) {
    struct Case {
        const char* name;
        bool replace;
        int16_t dx, sx;
        uint16_t w;
        bool result;
    };
    for (const Case& k : std::initializer_list<Case>{
             {"replacing, inside", true, 0, 0, 4, true},
             {"replacing, past the edge", true, 1, 0, 4, false},
             {"replacing, negative", true, -1, 0, 2, false},
             {"mask copy past the edge", false, 2, 0, 4, false},
             {"mask copy inside", false, 0, 0, 4, true},
         }) {
        Bitmap src = Blank(4, 1, true);
        FillPattern(src);
        src.replaceEnabled = k.replace;
        Bitmap dst = Blank(4, 1, true);
        FillAll(dst, {0, 0, 0}, 1);
        EXPECT_EQ(CopyRectRaw(dst, src, k.dx, 0, k.sx, 0, k.w, 1), k.result) << k.name;
        if (!k.result) {
            // Both cases that run past the right edge would reach column 3, so its mask byte of 1
            // shows that nothing was copied before the refusal.
            EXPECT_EQ(*dst.MaskAt(3, 0), 1) << k.name;
        }
    }
}

}  // namespace
