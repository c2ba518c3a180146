// The vector rows of the blit family against the per-pixel rule, on rows of
// every length the vector loops split differently.
#include "gfx/blit_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gfx/blit.h"
#include "tests/unit/gfx/gfx_fixture.h"

namespace {

// The rule itself: d + floor((c - d) * a / 256), modulo 256.
uint8_t RuleBlend(int d, int c, int a) {
    const int p = (c - d) * a;
    // Integer division in C++ rounds toward zero, so a negative product needs the second form to
    // reach the floor. With d 20, c 10 and a 1, p is -10 and q is -((10 + 255) / 256) = -1, which
    // gives 19; plain division would leave 20.
    const int q = p >= 0 ? p / 256 : -((-p + 255) / 256);
    return uint8_t((d + q) & 0xFF);
}

// FAIL returns at the first mismatch, and the plain comparison keeps assertion work out of nearly
// 17 million steps. Weight 256 is tested here because the byte weights of the row test cannot hold
// it.
TEST(BlendRule, ChannelBlendOnEveryByteAndWeight) {
    for (int a = 0; a <= 256; ++a)
        for (int d = 0; d < 256; ++d)
            for (int c = 0; c < 256; ++c)
                if (BlendChannel(uint8_t(d), uint8_t(c), a) != RuleBlend(d, c, a))
                    FAIL() << "d " << d << " c " << c << " a " << a;
}

TEST(BlendRule, RowBlendOnEveryByteAndWeight) {
    // One row holds every pair of destination and colour byte.
    std::vector<uint8_t> dst(65536), src(65536), weights(65536);
    for (int a = 0; a < 256; ++a) {
        for (int k = 0; k < 65536; ++k) {
            // The low byte of k is the destination and the high byte the colour, so k 0x1234
            // blends 0x12 over 0x34. The destination must be refilled for every weight because
            // BlendBytes writes its result there.
            dst[size_t(k)] = uint8_t(k);
            src[size_t(k)] = uint8_t(k >> 8);
            weights[size_t(k)] = uint8_t(a);
        }
        BlendBytes(dst.data(), src.data(), weights.data(), 65536);
        for (int k = 0; k < 65536; ++k)
            if (dst[size_t(k)] != RuleBlend(k & 0xFF, k >> 8, a))
                FAIL() << "d " << (k & 0xFF) << " c " << (k >> 8) << " a " << a;
    }
}

// Spans must come in order, be non-empty, stay inside the row and cover each nonzero byte exactly
// once. A zero byte may fall inside a span, but even that byte may not be visited twice.
TEST(CoveredSpans, EveryNonzeroMaskByteIsVisitedOnce) {
    struct Case {
        const char* name;
        std::string mask;  // '.' is 0, any other character its own byte
    };
    for (const Case& k : std::initializer_list<Case>{
             {"empty row", ""},
             {"all zero", "................................"},
             {"all covered", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
             {"one at the start", "x..............................."},
             {"one at the end", "...............................x"},
             {"short row", "..x"},
             {"islands", "x........x.......xx...............x.x.x.x.x........x"},
             {"run shorter than a word", "xxxx.......xxxx"},
             {"zero tail after a word", "xxxxxxxx......."},
         }) {
        const int n = int(k.mask.size());
        std::vector<uint8_t> mask(k.mask.begin(), k.mask.end());
        for (auto& b : mask) b = b == '.' ? 0 : b;
        std::vector<int> visits(size_t(n), 0);
        int last = 0;
        ForCoveredSpans(mask.data(), n, [&](int begin, int end) {
            EXPECT_LE(last, begin) << k.name;
            EXPECT_LT(begin, end) << k.name;
            EXPECT_LE(end, n) << k.name;
            // EXPECT_LE does not stop the callback, so j < n keeps the counting inside visits when
            // a span ends too far right.
            for (int j = begin; j < end && j < n; ++j) ++visits[size_t(j)];
            last = end;
        });
        for (int j = 0; j < n; ++j) {
            EXPECT_LE(visits[size_t(j)], 1) << k.name << " byte " << j;
            if (mask[size_t(j)] != 0) {
                EXPECT_EQ(visits[size_t(j)], 1) << k.name << " byte " << j;
            }
        }
    }
}

// One source pixel over one destination pixel, straight from the table of
// members; mode is the source's DrawMode.
Px ModelPixel(const Bitmap& src, Px d, Px s, int a) {
    auto blend = [&](Px c, int32_t w) {
        return Px{BlendChannel(d[0], c[0], w), BlendChannel(d[1], c[1], w),
                  BlendChannel(d[2], c[2], w)};
    };
    const int mode = DrawModeOf(src);
    const bool key = s == src.keyColor, replaced = s == src.replaceFrom;
    const bool useKey = mode & kModeKey, useMask = mode & kModeMask;
    const bool useReplace = mode & kModeReplace, useLevel = mode & kModeLevel;
    // These modes copy every pixel opaquely, even where the key or mask flag is set. The return
    // must come before the mask and key tests, or mode 14 would skip pixels it has to draw.
    if (mode == 0 || mode == 8 || mode == 9 || mode == 12 || mode == 13 || mode == 14) return s;
    if (useMask && a == 0) return d;
    // The key is tested before the replacement, so a pixel that equals both colours stays undrawn
    // in modes 5, 7 and 15.
    if (useKey && key) return d;
    if (useReplace && replaced) {
        if (!useMask) return src.replaceTo;
        // The level goes in whole and may pass 256. Over a destination of 100, a replacement byte
        // of 200 at level 0x190 gives 100 + 100 * 400 / 256 = 256, which wraps to 0. The mask byte
        // then only decides whether the pixel is skipped.
        return blend(src.replaceTo, useLevel ? src.opacityLevel : a);
    }
    if (!useMask) return s;
    // Only mode 10 takes the smaller of the two: level 0x190 has the low byte 144, so mask 200
    // blends at 144 and mask 30 at 30. In modes 11 and 15 a pixel that is not replaced keeps its
    // mask byte as weight.
    return blend(s, useLevel && !useReplace ? std::min(a, int(src.opacityLevel & 0xFF)) : a);
}

TEST(DrawRect, RowsOfEveryLengthMatchThePerPixelRule) {
    std::mt19937 rng(1234);
    const Px key = {0, 0, 0}, from = {9, 8, 7};
    for (int mode = 0; mode < 16; ++mode)
        for (int width : {1, 2, 3, 5, 8, 9, 15, 16, 17, 31, 32, 33, 47, 64, 65, 100}) {
            const std::string name =
                "mode " + std::to_string(mode) + " width " + std::to_string(width);
            // The rectangle drawn below covers columns 2 to width + 1 and rows 1 to 3, so the
            // extra columns and row leave a border where a write past either end shows.
            const uint16_t w = uint16_t(width + 3), h = 4;
            Bitmap src, dst;
            ASSERT_TRUE(src.CreateBlank(w, h, mode & kModeMask));
            ASSERT_TRUE(dst.CreateBlank(w, h, true));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned r = rng();
                    // Key and replaced pixels, runs of mask 0 and of mask 255.
                    Px p = {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16)};
                    if (r % 5 == 0) p = key;
                    if (r % 7 == 0) p = from;
                    SetPixel(src, x, y, p);
                    SetPixel(dst, x, y, {uint8_t(r >> 3), uint8_t(r >> 11), uint8_t(r >> 19)});
                    *dst.MaskAt(x, y) = 77;
                    if (src.HasMask())
                        *src.MaskAt(x, y) = (x / 9 + y) % 3 == 0   ? 0
                                            : (x / 5 + y) % 4 == 0 ? 255
                                                                   : uint8_t(r >> 24);
                }
            src.replaceEnabled = mode & kModeReplace;
            src.replaceFrom = from;
            src.replaceTo = {200, 100, 50};
            src.keyEnabled = (mode & kModeKey) != 0;
            src.keyColor = key;
            src.opacityLevel = (mode & kModeLevel) ? 0x190 : -1;  // low byte 0x90
            // Model and drawing both take the mode from these fields, so without this check a
            // wrong setup could pass while testing another mode.
            ASSERT_EQ(DrawModeOf(src), mode);
            Bitmap before = dst;
            // Offsets on both sides, so rows start inside the bitmaps.
            ASSERT_TRUE(DrawRect(dst, src, 2, 1, 1, 0, uint16_t(width), 3)) << name;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool inside = x >= 2 && x < 2 + width && y >= 1 && y < 4;
                    const int sx = x - 1, sy = y - 1;
                    Px want = PixelOf(before, x, y);
                    if (inside)
                        want = ModelPixel(src, want, PixelOf(src, sx, sy),
                                          src.HasMask() ? *src.MaskAt(sx, sy) : 255);
                    ASSERT_EQ(PixelOf(dst, x, y), want) << name << " at " << x << "," << y;
                    ASSERT_EQ(*dst.MaskAt(x, y), 77) << name << " mask at " << x << "," << y;
                }
        }
}

// The keyed copy of CopyRectRaw into a destination without a mask plane runs
// through the same rows.
TEST(CopyRectRaw, KeyedRowsOfEveryLength) {
    for (int width : {1, 4, 16, 17, 40}) {
        Bitmap src, dst;
        ASSERT_TRUE(src.CreateBlank(uint16_t(width), 2, false));
        ASSERT_TRUE(dst.CreateBlank(uint16_t(width), 2, false));
        FillPattern(src, 3);
        FillAll(dst, {1, 2, 3});
        src.keyEnabled = 1;
        src.keyColor = {5, 5, 5};
        // Row 1 gets the key colour at every third column and row 0 gets none. The check below
        // counts only these planted pixels as keyed, so the pattern itself must not produce {5, 5,
        // 5}.
        for (int x = 0; x < width; x += 3) SetPixel(src, x, 1, src.keyColor);
        ASSERT_TRUE(CopyRectRaw(dst, src, 0, 0, 0, 0, uint16_t(width), 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                const bool keyed = y == 1 && x % 3 == 0;
                const Px want = keyed ? Px{1, 2, 3} : PixelOf(src, x, y);
                ASSERT_EQ(PixelOf(dst, x, y), want) << "width " << width << " at " << x << "," << y;
            }
    }
}

}  // namespace
