/*
 * Runs wipes, which replace a rectangle of one bitmap by another bitmap or by a colour in timed
 * steps, and checks which pixels each step changes. Dst and Src fill slots 1 and 2, a Begin call
 * starts the wipe, and StepAll moves the fake clock and compares the destination with a copy taken
 * before the step. Other tests cover the waiting time, mask handling, clipping, refused starts and
 * the events that stop a wipe. A machine runs one wipe at a time, so a loop must finish its wipe
 * or replace a bitmap in use before starting the next.
 */
#include "gfx/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gfx/blit.h"
#include "tests/unit/gfx/gfx_fixture.h"
#include "vm/engine_texts.h"

namespace {

constexpr Px kOld = {10, 10, 10};
// Differs from kOld in all three channels, so a drawn pixel always counts as changed.
// BeginColorWipe takes red first, so this colour is passed to it as 230, 240, 250.
constexpr Px kNew = {250, 240, 230};

struct WipeTest : ::testing::Test {
    // Declared ahead of m and clock, which are references into it.
    GfxMachine gm{64, 48, 8};
    Machine& m = *gm.m;
    FakeClock& clock = gm.clock;

    // Destination in slot 1, source in slot 2, both speed 0 unless asked.
    Bitmap& Dst(uint16_t w, uint16_t h, bool mask = false) {
        Bitmap& b = gm.Make(1, w, h, mask);
        // The destination mask starts at 0 and the source mask at 255, so a mask value that was
        // copied can be told from one left alone.
        FillAll(b, kOld, 0);
        // With speed 0 a step is due at each tick, which is what StepAll relies on when it adds 1
        // to the clock.
        b.wipeSpeed = 0;
        return b;
    }
    Bitmap& Src(uint16_t w, uint16_t h, bool mask = false) {
        Bitmap& b = gm.Make(2, w, h, mask);
        FillAll(b, kNew, 255);
        return b;
    }
    // Runs steps until the wipe ends; returns for each step the pixels that
    // changed in it (positions relative to the rectangle's top-left).
    std::vector<std::vector<std::pair<int, int>>> StepAll(Bitmap& dst, int x0, int y0, int w, int h,
                                                          int limit = 400) {
        std::vector<std::vector<std::pair<int, int>>> steps;
        // This must be a copy with its own pixels. If it shared them with dst, no change would
        // ever be seen.
        Bitmap before = dst;
        // The limit turns a wipe that never ends into a failed count instead of a hanging test.
        for (int n = 0; n < limit; ++n) {
            clock.now += 1;
            bool done = StepWipe(m);
            std::vector<std::pair<int, int>> changed;
            // Scanned row by row, so the pairs are sorted by row and then column. The exact
            // comparison in EveryStepChangesExactlyItsPatternsPixels builds its list in the same
            // order.
            for (int i = 0; i < h; ++i)
                for (int j = 0; j < w; ++j)
                    if (PixelOf(dst, x0 + j, y0 + i) != PixelOf(before, x0 + j, y0 + i))
                        changed.push_back({i, j});
            steps.push_back(changed);
            before = dst;
            // The step that returns true has drawn as well, so its pixels are recorded before
            // leaving: pattern 1 gives 8 entries, not 7.
            if (done) break;
        }
        return steps;
    }
};

TEST_F(WipeTest, RowAndColumnPatternsStepByStep) {
    struct Case {
        uint8_t pattern;
        int steps;
        std::function<bool(int k, int i, int j)> selected;
    };
    // Pattern 1 draws every eighth row and pattern 3 every sixteenth, and patterns 4 and 5 do the
    // same with columns. The step number is the remainder that gets drawn.
    const std::vector<Case> cases = {
        {1, 8, [](int k, int i, int) { return i % 8 == k; }},
        {3, 16, [](int k, int i, int) { return i % 16 == k; }},
        {4, 8, [](int k, int, int j) { return j % 8 == k; }},
        {5, 16, [](int k, int, int j) { return j % 16 == k; }},
    };
    for (bool color : {false, true})
        for (const Case& c : cases) {
            // The height of 36 is no multiple of 8 or 16, so steps differ in size: for pattern 1,
            // step 3 has rows 3, 11, 19, 27 and 35, or 200 pixels, and step 4 has four rows, or
            // 160.
            Bitmap& dst = Dst(40, 36);
            Src(40, 36);
            if (color)
                ASSERT_TRUE(BeginColorWipe(m, c.pattern, 1, 0, 0, 40, 36, 230, 240, 250, 0));
            else
                ASSERT_TRUE(BeginBitmapWipe(m, c.pattern, 1, 2, 0, 0, 0, 0, 40, 36));
            auto steps = StepAll(dst, 0, 0, 40, 36);
            ASSERT_EQ(int(steps.size()), c.steps) << "pattern " << int(c.pattern);
            for (int k = 0; k < c.steps; ++k) {
                size_t expected = 0;
                for (int i = 0; i < 36; ++i)
                    for (int j = 0; j < 40; ++j) expected += c.selected(k, i, j);
                // Equal counts here and the membership test below together prove that the two sets
                // are the same, as StepAll lists no pixel twice.
                ASSERT_EQ(steps[size_t(k)].size(), expected)
                    << "pattern " << int(c.pattern) << " step " << k;
                for (auto [i, j] : steps[size_t(k)])
                    ASSERT_TRUE(c.selected(k, i, j)) << "pattern " << int(c.pattern);
            }
            EXPECT_EQ(PixelOf(dst, 39, 35), kNew) << "pattern " << int(c.pattern);
        }
}

TEST_F(WipeTest, DitherChangesOnePixelOfEachCellPerStep) {
    for (uint8_t pattern : {0, 2})
        for (bool sourceMask : {false, true}) {
            Bitmap& dst = Dst(4, 4);
            Src(4, 4, sourceMask);
            ASSERT_TRUE(BeginBitmapWipe(m, pattern, 1, 2, 0, 0, 0, 0, 4, 4));
            auto steps = StepAll(dst, 0, 0, 4, 4);
            ASSERT_EQ(steps.size(), 16u);
            std::vector<int> seen(16, 0);
            for (const auto& s : steps) {
                ASSERT_EQ(s.size(), 1u) << int(pattern);
                // Row * 4 + column numbers the 16 pixels of the cell. One change per step and one
                // per pixel means the 16 steps visit each pixel exactly once.
                ++seen[size_t(s[0].first * 4 + s[0].second)];
            }
            for (int n : seen) EXPECT_EQ(n, 1);
            // Step 8 changes the matrix's cell 8: counted from the top-left
            // with a mask plane, from the bottom-right without one.
            EXPECT_EQ(steps[8][0], (std::pair<int, int>{0, sourceMask ? 1 : 3}));
        }
}

TEST_F(WipeTest, PatternTwoIsPatternZero) {
    std::vector<std::vector<std::pair<int, int>>> runs[2];
    for (int n = 0; n < 2; ++n) {
        // A size of 7x5 leaves incomplete dither cells at the edges, so the two numbers must also
        // agree there.
        Bitmap& dst = Dst(7, 5);
        Src(7, 5);
        ASSERT_TRUE(BeginBitmapWipe(m, uint8_t(n * 2), 1, 2, 0, 0, 0, 0, 7, 5));
        runs[n] = StepAll(dst, 0, 0, 7, 5);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(WipeTest, SweepStepCounts) {
    // The sweep's position runs from -240 in steps of 16 while it is below the width: (640 + 240)
    // / 16 = 55, and (100 + 240) / 16 = 21.25 makes 22 steps.
    for (auto [width, steps] :
         std::initializer_list<std::pair<uint16_t, size_t>>{{640, 55}, {100, 22}, {16, 16}}) {
        GfxMachine wide(700, 10, 4);
        Bitmap& dst = wide.Make(1, width, 1);
        FillAll(dst, kOld);
        dst.wipeSpeed = 0;
        Bitmap& src = wide.Make(2, width, 1);
        FillAll(src, kNew);
        ASSERT_TRUE(BeginBitmapWipe(*wide.m, 6, 1, 2, 0, 0, 0, 0, width, 1));
        // A step at position k draws columns k + 15 * m for m from 0 to 15. As k is a multiple of
        // 16, just one m fits each column: column 5 needs m = 11 and k = -160, the sixth step.
        std::vector<int> changes(width, 0);
        size_t n = 0;
        // n is raised after the final step too, before done is tested, so it ends as the number of
        // steps taken.
        for (bool done = false; !done && n < 500; ++n) {
            Bitmap before = dst;
            wide.clock.now += 1;
            done = StepWipe(*wide.m);
            size_t inStep = 0;
            for (int j = 0; j < width; ++j)
                if (PixelOf(dst, j, 0) != PixelOf(before, j, 0)) {
                    ++changes[size_t(j)];
                    ++inStep;
                }
            // Sixteen values of m give at most 16 columns. Near both ends some fall outside the
            // bitmap, and the first step draws none, as -240 + 225 is still negative.
            ASSERT_LE(inStep, 16u);
        }
        EXPECT_EQ(n, steps) << "width " << width;
        for (int j = 0; j < width; ++j) ASSERT_EQ(changes[size_t(j)], 1) << "column " << j;
    }
}

TEST_F(WipeTest, StepsWaitForTheWipeSpeed) {
    Bitmap& dst = Dst(8, 8);
    Src(8, 8);
    dst.wipeSpeed = 100;
    // The deadline is 0xFFFFFFF0 + 100, which wraps to 84. Kept in a wider type without wrapping,
    // it would never be reached by the 32-bit clock.
    clock.now = 0xFFFFFFF0u;  // the deadline wraps past 0
    ASSERT_TRUE(BeginBitmapWipe(m, 1, 1, 2, 0, 0, 0, 0, 8, 8));
    // The clock is now at 83, one short of the deadline. The start itself draws nothing, the first
    // step also waits its full time.
    clock.now += 99;
    StepWipe(m);
    EXPECT_EQ(PixelOf(dst, 0, 0), kOld);
    clock.now += 1;
    StepWipe(m);
    EXPECT_EQ(PixelOf(dst, 0, 0), kNew);
    EXPECT_EQ(PixelOf(dst, 0, 1), kOld);
    // The second step is due 100 after the first, at 184. At 134 row 1 must still be old.
    clock.now += 50;
    StepWipe(m);
    EXPECT_EQ(PixelOf(dst, 0, 1), kOld);
    clock.now += 50;
    StepWipe(m);
    EXPECT_EQ(PixelOf(dst, 0, 1), kNew);
}

TEST_F(WipeTest, HowChangedPixelsAreDrawn) {
    struct Case {
        const char* name;
        bool color, srcMask, dstMask;
        uint8_t srcMaskValue;
        std::function<Px()> pixel;
        int dstMaskAfter;  // -1: no mask
    };
    // Uses the same BlendChannel as the library, so the cases check which weight is applied and
    // not the arithmetic of blending.
    auto blend = [](uint8_t a) {
        return Px{BlendChannel(kOld[0], kNew[0], a), BlendChannel(kOld[1], kNew[1], a),
                  BlendChannel(kOld[2], kNew[2], a)};
    };
    // The masks decide the method. A source mask acts as blend weight only when the destination
    // has no mask; with two masks the pixel is copied unblended and its mask value goes along. A
    // source without a mask leaves the destination's mask at 0, while a colour wipe writes its own
    // value, 77.
    const std::vector<Case> cases = {
        {"bitmap, plain source", false, false, true, 0, [] { return kNew; }, 0},
        {"masked source over plain destination blends", false, true, false, 100,
         [&] { return blend(100); }, -1},
        {"masked source, mask 0, stays", false, true, false, 0, [] { return kOld; }, -1},
        {"both masks copy pixel and mask", false, true, true, 100, [] { return kNew; }, 100},
        {"colour", true, false, false, 0, [] { return kNew; }, -1},
        {"colour with mask value", true, false, true, 0, [] { return kNew; }, 77},
    };
    for (const Case& k : cases) {
        Bitmap& dst = Dst(4, 4, k.dstMask);
        Bitmap& src = Src(4, 4, k.srcMask);
        // Replaces the 255 that Src puts into the mask by the value of the case.
        if (k.srcMask) FillAll(src, kNew, k.srcMaskValue);
        if (k.color)
            ASSERT_TRUE(BeginColorWipe(m, 1, 1, 0, 0, 4, 4, kNew[2], kNew[1], kNew[0], 77));
        else
            ASSERT_TRUE(BeginBitmapWipe(m, 1, 1, 2, 0, 0, 0, 0, 4, 4));
        StepAll(dst, 0, 0, 4, 4);
        EXPECT_EQ(PixelOf(dst, 2, 3), k.pixel()) << k.name;
        if (k.dstMaskAfter >= 0) {
            EXPECT_EQ(*dst.MaskAt(2, 3), k.dstMaskAfter) << k.name;
        }
    }
}

TEST_F(WipeTest, RefusedStarts) {
    Dst(4, 4);
    Src(4, 4);
    // Refused in turn: a pattern above 6, an empty source slot, a destination beyond the 8 slots,
    // and an empty destination for a colour.
    EXPECT_FALSE(BeginBitmapWipe(m, 7, 1, 2, 0, 0, 0, 0, 4, 4));
    EXPECT_FALSE(BeginBitmapWipe(m, 0, 1, 3, 0, 0, 0, 0, 4, 4));
    EXPECT_FALSE(BeginBitmapWipe(m, 0, 9, 2, 0, 0, 0, 0, 4, 4));
    EXPECT_FALSE(BeginColorWipe(m, 0, 5, 0, 0, 4, 4, 1, 2, 3, 4));
    ASSERT_TRUE(BeginBitmapWipe(m, 0, 1, 2, 0, 0, 0, 0, 4, 4));
    EXPECT_FALSE(BeginColorWipe(m, 0, 2, 0, 0, 4, 4, 1, 2, 3, 4));  // one at a time
    // The refused start on slot 2 must leave the running wipe in place.
    EXPECT_EQ(gm.G().runningWipe, 1);
}

TEST_F(WipeTest, RectanglesOutsideTheBitmapsAreClipped) {
    struct Case {
        const char* name;
        int16_t x, y, sx, sy;
        uint16_t w, h;
    };
    // Just the first case draws anything: destination column 0 takes source column 0 + 3 = 3, and
    // rows 0 and 1 take source rows 2 and 3. In the others no destination pixel meets a source
    // pixel.
    for (const Case& k : std::initializer_list<Case>{
             {"negative destination", -3, -2, 0, 0, 10, 10},
             {"negative source", 1, 1, -4, -4, 10, 10},
             {"beyond", 30, 30, 0, 0, 5, 5},
             {"largest", -32768, -32768, 32767, 32767, 65535, 65535},
         }) {
        Bitmap& dst = Dst(6, 5);
        Bitmap& src = Src(4, 4);
        FillPattern(src);
        ASSERT_TRUE(BeginBitmapWipe(m, 3, 1, 2, k.x, k.y, k.sx, k.sy, k.w, k.h)) << k.name;
        StepAll(dst, 0, 0, 6, 5);
        // -1 means that no wipe is running, so even the largest rectangle ended within StepAll's
        // limit.
        EXPECT_EQ(gm.G().runningWipe, -1) << k.name;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                // Worked out in int on purpose. For the largest case column 1 gives 1 + 32768 +
                // 32767 = 65536, which 16 bits would turn into source column 0 and draw by
                // mistake.
                int sx = x - k.x + k.sx, sy = y - k.y + k.sy;
                bool in = x - k.x < k.w && y - k.y < k.h && sx >= 0 && sx < 4 && sy >= 0 &&
                          sy < 4 && x >= k.x && y >= k.y;
                ASSERT_EQ(PixelOf(dst, x, y), in ? Pattern(sx, sy) : kOld)
                    << k.name << " at " << x << "," << y;
            }
    }
}

// Each step changes exactly the pixels its pattern names, also for odd sizes
// and rectangles that reach outside the destination on any side.
TEST_F(WipeTest, EveryStepChangesExactlyItsPatternsPixels) {
    constexpr int kDitherCell[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The rule per pattern number; step k counts from 0 (sweeps from -240 by 16).
    auto selected = [&](int pattern, bool fromTopLeft, int k, int i, int j, int w, int h) {
        // Positions i and j count from the rectangle's own corner. Only a masked source anchors
        // the dither at the top-left; in a 37x29 rectangle without a mask, position 0,0 uses cell
        // (29 % 4, 37 % 4) = (1, 1) and changes in step 4.
        switch (pattern) {
            case 0:
            case 2:
                return fromTopLeft ? kDitherCell[i % 4][j % 4] == k
                                   : kDitherCell[(h - i) % 4][(w - j) % 4] == k;
            case 1:
                return i % 8 == k;
            case 3:
                return i % 16 == k;
            case 4:
                return j % 8 == k;
            case 5:
                return j % 16 == k;
            default:
                return j >= k && (j - k) % 15 == 0 && (j - k) / 15 < 16;
        }
    };
    struct Place {
        const char* name;
        int16_t x, y;
        uint16_t w, h;
    };
    // A rectangle over the left or top edge keeps its corner outside, so with x = -5 bitmap column
    // 0 is j = 5 and the pattern does not shift. Over the right and bottom edges the size is cut,
    // 64 - 30 = 34 by 48 - 20 = 28, and this moves the dither counted from the bottom-right.
    const Place places[] = {
        {"inside, odd size", 3, 2, 37, 29},
        {"over the top-left corner", -5, -3, 41, 31},
        {"over the bottom-right corner", 30, 20, 45, 40},
    };
    for (int pattern = 0; pattern <= 6; ++pattern)
        for (int path = 0; path < 3; ++path)  // plain source, masked source, colour
            for (const Place& pl : places) {
                const bool color = path == 2, masked = path == 1;
                Bitmap& dst = Dst(64, 48);
                Src(64, 48, masked);
                if (color) {
                    ASSERT_TRUE(BeginColorWipe(m, uint8_t(pattern), 1, pl.x, pl.y, pl.w, pl.h, 230,
                                               240, 250, 0));
                } else {
                    // Source and destination share the same offset, so the source covers the whole
                    // visible part and no pixel is missing for lack of a source.
                    ASSERT_TRUE(BeginBitmapWipe(m, uint8_t(pattern), 1, 2, pl.x, pl.y, pl.x, pl.y,
                                                pl.w, pl.h));
                }
                // The sizes as the wipe keeps them: cut at the right and bottom edges.
                const int w = std::min<int>(pl.w, 64 - pl.x), h = std::min<int>(pl.h, 48 - pl.y);
                auto steps = StepAll(dst, 0, 0, 64, 48);
                // k is the pattern's own counter: the step number itself, or for pattern 6 the
                // sweep position, so that step 15 has k = 0.
                int k = pattern == 6 ? -240 : 0;
                for (size_t n = 0; n < steps.size(); ++n, k += pattern == 6 ? 16 : 1) {
                    std::vector<std::pair<int, int>> want;
                    for (int y = 0; y < 48; ++y)
                        for (int x = 0; x < 64; ++x) {
                            const int i = y - pl.y, j = x - pl.x;
                            // Positions outside are dropped before the rule is asked, because %
                            // with a negative left side does not give a positive remainder in C++.
                            if (i < 0 || j < 0 || i >= h || j >= w) continue;
                            if (selected(pattern, masked, k, i, j, w, h)) want.push_back({y, x});
                        }
                    ASSERT_EQ(steps[n], want) << "pattern " << pattern << " path " << path << " "
                                              << pl.name << " step " << n;
                }
            }
}

// A task waiting for the wipe tells the idle loop when the next step is due.
TEST_F(WipeTest, AWaitingTaskReportsTheNextStepsTime) {
    Bitmap& dst = Dst(8, 8);
    dst.wipeSpeed = 40;
    Src(8, 8);
    clock.now = 1000;
    ASSERT_TRUE(BeginBitmapWipe(m, 1, 1, 2, 0, 0, 0, 0, 8, 8));
    // Set by hand in place of a script command that waits for the wipe.
    m.Current().state = kTransition;
    // The times must rise in this order: TransitionWait takes the due step itself, so the call at
    // 1040 moves the deadline by the speed of 40 to 1080.
    for (uint32_t now : {1000u, 1039u, 1040u}) {
        clock.now = now;
        // Cleared on each pass, so a report left from the previous call cannot satisfy the checks.
        m.wakeReported = 0;
        m.wakeTimed = false;
        TransitionWait(m);
        ASSERT_TRUE(m.wakeTimed) << now;
        // Before the step its own time; the step at 1040 sets the next one.
        EXPECT_EQ(m.wakeAtMs, now < 1040 ? 1040u : 1080u) << now;
        // The report carries the bit of the current task, which tells whose wake time it is.
        EXPECT_EQ(m.wakeReported, m.currentBit) << now;
    }
}

TEST_F(WipeTest, ZeroSizeStillTakesItsSteps) {
    Bitmap& dst = Dst(4, 4);
    Src(4, 4);
    ASSERT_TRUE(BeginBitmapWipe(m, 1, 1, 2, 0, 0, 0, 0, 0, 4));
    // A width of 0 draws nothing, yet the number of steps comes from the pattern, so a task
    // waiting for it waits the usual time.
    EXPECT_EQ(StepAll(dst, 0, 0, 4, 4).size(), 8u);
}

TEST_F(WipeTest, FreeingEitherSlotStopsTheWipe) {
    for (uint8_t freed : {1, 2}) {
        // Both bitmaps are made again on each pass, since the previous pass freed one of them.
        Dst(8, 8);
        Src(8, 8);
        ASSERT_TRUE(BeginBitmapWipe(m, 0, 1, 2, 0, 0, 0, 0, 8, 8));
        clock.now += 1;
        // Proves that the wipe was still running, so the stop seen below comes from freeing the
        // slot.
        EXPECT_FALSE(StepWipe(m));
        FreeSlotBitmap(m, freed);
        EXPECT_EQ(gm.G().runningWipe, -1) << int(freed);
        // Without a running wipe StepWipe returns true, the same answer as for a finished one.
        EXPECT_TRUE(StepWipe(m));
    }
    // Replacing the source by a new picture stops it too.
    Dst(8, 8);
    Src(8, 8);
    ASSERT_TRUE(BeginBitmapWipe(m, 0, 1, 2, 0, 0, 0, 0, 8, 8));
    // The new picture is 2x2 while the wipe was started for 8x8, so going on with the old settings
    // would not fit it.
    CreateSlotBitmap(m, 2, 2, 2, false);
    EXPECT_TRUE(StepWipe(m));
}

TEST_F(WipeTest, EachStepReportsTheRectangle) {
    Bitmap& dst = Dst(20, 20);
    Src(20, 20);
    // The destination is slot 1, and changes in a slot above the layer count would be ignored.
    SetLayerCount(m, 2);
    // Settles the change made by the new layer count, so that the state read below comes from the
    // step alone.
    PresentFrame(m);
    ASSERT_TRUE(BeginBitmapWipe(m, 1, 1, 2, 2, 3, 0, 0, 5, 6));
    clock.now += 1;
    StepWipe(m);
    // The step drew a single row, yet the whole rectangle is reported, with far edges 2 + 5 = 7
    // and 3 + 6 = 9.
    EXPECT_EQ(gm.G().presentState, kPresentDirty);
    EXPECT_EQ(gm.G().dirty.left, 2);
    EXPECT_EQ(gm.G().dirty.top, 3);
    EXPECT_EQ(gm.G().dirty.right, 7);
    EXPECT_EQ(gm.G().dirty.bottom, 9);
    (void)dst;
}

TEST_F(WipeTest, WipeSpeedOnAnEmptySlotShowsTheBox) {
    SetWipeSpeed(m, 3, 50);
    ASSERT_EQ(gm.boxes.shown.size(), 1u);
    EXPECT_EQ(gm.boxes.shown[0].caption, "Error");
    char text[256];
    std::snprintf(text, sizeof text, texts::kWipeSpeedNoBitmapFormat, 3);
    EXPECT_EQ(gm.boxes.shown[0].text, text);
    // Looks for the slot number on its own, because the comparison above would also accept a
    // format text that lacks it.
    EXPECT_NE(gm.boxes.shown[0].text.find("(BMP=3)"), std::string::npos);
    EXPECT_EQ(gm.boxes.shown[0].codepage, 932);
    SetWipeSpeed(m, 200, 50);  // beyond the table: nothing
    EXPECT_EQ(gm.boxes.shown.size(), 1u);
    Bitmap& b = Dst(2, 2);
    SetWipeSpeed(m, 1, 65535);
    // The largest 16-bit speed is stored unchanged.
    EXPECT_EQ(b.wipeSpeed, 65535);
}

}  // namespace
