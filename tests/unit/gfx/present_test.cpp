/*
 * Composes layers held in bitmap slots into slot 0, sends slot 0 to a headless display and checks
 * the pixels at both ends. PresentTest starts its cases from a frame already presented and then
 * recolours the layer unannounced, so a changed pixel in slot 0 shows where a composition ran.
 * Changes gather in the machine's graphics state, as a dirty box or a full mark, until
 * PresentFrame consumes them. The plain Present cases build their own machines, because they need
 * other sizes, a lost or refused display, or no open graphics.
 */
#include <gtest/gtest.h>

#include "engine/command_dispatch.h"
#include "tests/unit/gfx/gfx_fixture.h"

namespace {

// The colour the headless display shows for a picture pixel (RGB order).
Px ShownAt(const HeadlessScreen& s, int x, int y) {
    // Rows are packed without padding, so pixel (3, 4) on a display 200 wide starts at byte (4 *
    // 200 + 3) * 3 = 2409. There is no bounds check: x and y must lie on the display.
    const uint8_t* p =
        s.DisplayPixels().data() + (size_t(y) * size_t(s.DisplayWidth()) + size_t(x)) * 3;
    return {p[2], p[1], p[0]};  // back to blue, green, red
}

struct PresentTest : ::testing::Test {
    GfxMachine gm{200, 100, 8};
    // Both references are taken from gm, so gm has to stay declared before them: members are
    // initialised in declaration order.
    Machine& m = *gm.m;
    GfxState& g = gm.G();
    // These point at the bitmaps of slots 0 and 1 and are null until SetUp creates them.
    Bitmap* screen = nullptr;
    Bitmap* layer = nullptr;
    void SetUp() override {
        screen = &gm.Make(0, 200, 100);
        layer = &gm.Make(1, 200, 100);
        FillAll(*layer, {9, 9, 9});
        SetLayerCount(m, 1);
        SetLayerVisible(m, 1, 1);
        // Uses up the changes reported by the calls above and leaves 9, 9, 9 all over slot 0, so a
        // test starts with nothing pending.
        ASSERT_TRUE(PresentFrame(m));
        // Writing pixels directly reports no change. Slot 0 keeps the old colour until a test
        // marks something, and the new colour then appears only where it was composed.
        FillAll(*layer, {200, 100, 50});
    }
    // The area of slot 0 that the last composition redrew.
    void ExpectRedrawn(int x0, int y0, int x1, int y1, const char* what) {
        for (int y = 0; y < screen->height; ++y)
            for (int x = 0; x < screen->width; ++x) {
                // x1 and y1 are exclusive here, while the far edges of the dirty box are
                // inclusive, so callers pass the box's right and bottom plus one.
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                // A mismatch ends this helper at the first wrong pixel, but the calling test
                // carries on.
                ASSERT_EQ(PixelOf(*screen, x, y), in ? (Px{200, 100, 50}) : (Px{9, 9, 9}))
                    << what << " at " << x << "," << y;
            }
    }
};

TEST_F(PresentTest, DirtyRectanglesMergeIntoOneInclusiveBox) {
    AddDirtyRect(m, 1, 10, 10, 5, 5);
    AddDirtyRect(m, 1, 100, 50, 20, 10);
    EXPECT_EQ(g.presentState, kPresentDirty);
    EXPECT_EQ(g.dirty.left, 10);
    // The far edge is kept as x + w, here 100 + 20 = 120, and counts as inside the box. Columns 10
    // to 120 and rows 10 to 60 are therefore redrawn, including the gap between the two
    // rectangles.
    EXPECT_EQ(g.dirty.right, 120);
    ASSERT_TRUE(PresentFrame(m));
    ExpectRedrawn(10, 10, 121, 61, "two merged changes");
    EXPECT_EQ(g.presentState, kPresentNone);
    // An empty box holds the largest 16-bit value as its left edge, so the next rectangle's own
    // left edge is the smaller one.
    EXPECT_EQ(g.dirty.left, 65535);
}

TEST_F(PresentTest, DirtyRectangleRules) {
    struct Case {
        const char* name;
        uint8_t layer;
        int x, y, w, h;
        uint8_t state;
    };
    // SetUp leaves the layer count at 1, which makes layer 2 the first one above it.
    for (const Case& k : std::initializer_list<Case>{
             {"zero width ignored", 1, 5, 5, 0, 3, kPresentNone},
             {"zero height ignored", 1, 5, 5, 3, 0, kPresentNone},
             {"layer above the count ignored", 2, 5, 5, 3, 3, kPresentNone},
             {"slot 0 counts", 0, 5, 5, 3, 3, kPresentDirty},
         }) {
        // Rectangles accumulate, so each case has to start from an empty box and no pending state.
        g.presentState = kPresentNone;
        g.dirty.Clear();
        AddDirtyRect(m, k.layer, k.x, k.y, k.w, k.h);
        EXPECT_EQ(g.presentState, k.state) << k.name;
    }
    g.presentState = kPresentNone;
    g.dirty.Clear();
    // The corner is clamped before the size is added: x = -5 becomes 0 and right becomes 0 + 10 =
    // 10, not 5. With the inclusive far edge, columns and rows 0 to 10 are redrawn.
    AddDirtyRect(m, 1, -5, -7, 10, 10);
    EXPECT_EQ(g.dirty.left, 0);
    EXPECT_EQ(g.dirty.top, 0);
    EXPECT_EQ(g.dirty.right, 10);  // the far edge is not moved
    ASSERT_TRUE(PresentFrame(m));
    ExpectRedrawn(0, 0, 11, 11, "negative corner clamped");
}

TEST_F(PresentTest, WholeLayerChangeOutranksDirtyBoxes) {
    MarkLayerChanged(m, 1);
    // Coming after the full mark, this small box must not lower the state; if it did, only columns
    // and rows 1 to 3 would be recomposed.
    AddDirtyRect(m, 1, 1, 1, 2, 2);
    EXPECT_EQ(g.presentState, kPresentFull);
    ASSERT_TRUE(PresentFrame(m));
    ExpectRedrawn(0, 0, 200, 100, "full recomposition");
}

TEST_F(PresentTest, ChangesAboveTheLayerCountNeitherComposeNorPresent) {
    uint64_t before = gm.screen.PresentCount();
    MarkLayerChanged(m, 5);
    // True means that the frame did not fail, not that anything reached the screen; the present
    // counter tells the two apart.
    ASSERT_TRUE(PresentFrame(m));
    EXPECT_EQ(gm.screen.PresentCount(), before);
}

TEST_F(PresentTest, LayerCountZeroPresentsSlotZeroUnchanged) {
    // Changing the count is itself a reported change. The SetPixel below reports nothing, yet its
    // pixel has to reach the display.
    SetLayerCount(m, 0);
    SetPixel(*screen, 3, 4, {1, 2, 3});
    ASSERT_TRUE(PresentFrame(m));
    EXPECT_EQ(ShownAt(gm.screen, 3, 4), (Px{1, 2, 3}));
    // Layer 1 holds 200, 100, 50 by now, so the old colour shows that it was not drawn.
    EXPECT_EQ(PixelOf(*screen, 0, 0), (Px{9, 9, 9}));
}

TEST_F(PresentTest, SourceOriginAppliesOnlyToFullRecomposition) {
    FillPattern(*layer);
    // Screen column x now takes layer column x + 100, so column 99 reads 199, the last one in a
    // layer 200 wide.
    SetSlotSourceOrigin(m, 1, 100, 0);
    ASSERT_TRUE(PresentFrame(m));
    EXPECT_EQ(PixelOf(*screen, 0, 0), Pattern(100, 0));
    EXPECT_EQ(PixelOf(*screen, 99, 5), Pattern(199, 5));
    // A dirty box takes the layer as aligned with the screen.
    AddDirtyRect(m, 1, 0, 0, 10, 10);
    ASSERT_TRUE(PresentFrame(m));
    EXPECT_EQ(PixelOf(*screen, 10, 10), Pattern(10, 10));
    // Just outside the inclusive box, this pixel still comes from the shifted full composition
    // before it.
    EXPECT_EQ(PixelOf(*screen, 11, 11), Pattern(111, 11));
}

TEST_F(PresentTest, HiddenLayersAreSkipped) {
    SetLayerVisible(m, 1, 0);
    ASSERT_TRUE(PresentFrame(m));
    // With no visible layer, the earlier picture stays in slot 0; it is not cleared.
    EXPECT_EQ(PixelOf(*screen, 0, 0), (Px{9, 9, 9}));
    // Eight slots are numbered 0 to 7, so 8 is the first invalid one.
    EXPECT_FALSE(SetLayerVisible(m, 8, 1));
}

TEST_F(PresentTest, UpperLayersUseTheirDrawSettings) {
    Bitmap& top = gm.Make(2, 200, 100);
    FillAll(top, {1, 2, 3});
    // The one pixel that differs from the key. It must cover layer 1, while the keyed pixels
    // around it let layer 1 through.
    SetPixel(top, 5, 5, {7, 7, 7});
    SetColorKey(m, 2, 1, 2, 3);
    SetColorKeyEnabled(m, 2, 1);
    SetLayerCount(m, 2);
    SetLayerVisible(m, 2, 1);
    ASSERT_TRUE(PresentFrame(m));
    EXPECT_EQ(PixelOf(*screen, 0, 0), (Px{200, 100, 50}));
    EXPECT_EQ(PixelOf(*screen, 5, 5), (Px{7, 7, 7}));
    // Layer 1 ignores its own key: it is the opaque background.
    SetColorKey(m, 1, 200, 100, 50);
    SetColorKeyEnabled(m, 1, 1);
    // Slot 0 already shows layer 1's colour from the last present, so it is blackened to prove
    // that the layer is drawn again despite its key.
    FillAll(*screen, {0, 0, 0});
    ASSERT_TRUE(PresentFrame(m));
    EXPECT_EQ(PixelOf(*screen, 0, 0), (Px{200, 100, 50}));
}

TEST_F(PresentTest, LayerCountIsLimitedToTheSlots) {
    SetLayerCount(m, 255);
    // Slot 0 receives the composition, which leaves 7 of the 8 slots as layers.
    EXPECT_EQ(g.layerCount, 7);
}

TEST(Present, ViewRectangleClamps) {
    GfxMachine gm(640, 480);
    DisplayDevice& d = *gm.G().display;
    struct Case {
        uint16_t x, y, w, h;
        uint16_t ex, ey, ew, eh;
    };
    // The corner is clamped to the last pixel and the size to what remains: x = 700 becomes 639
    // with width 1, and y = 400 leaves 480 - 400 = 80 rows. A size of 0 means the rest of the
    // display, so x = 100 gives a width of 540.
    for (const Case& k : std::initializer_list<Case>{{0, 0, 0, 0, 0, 0, 640, 480},
                                                     {700, 10, 100, 100, 639, 10, 1, 100},
                                                     {100, 400, 0, 200, 100, 400, 640 - 100, 80},
                                                     {10, 20, 30, 40, 10, 20, 30, 40}}) {
        SetViewRect(*gm.m, k.x, k.y, k.w, k.h);
        EXPECT_EQ(d.view.x, k.ex) << k.x << "," << k.y;
        EXPECT_EQ(d.view.y, k.ey) << k.x << "," << k.y;
        EXPECT_EQ(d.view.width, k.ew) << k.x << "," << k.y;
        EXPECT_EQ(d.view.height, k.eh) << k.x << "," << k.y;
    }
}

TEST(Present, ViewIsStretchedToTheWindow) {
    GfxMachine gm(8, 4);
    Bitmap& s = gm.Make(0, 8, 4);
    FillPattern(s);
    SetViewRect(*gm.m, 2, 1, 4, 2);
    ASSERT_TRUE(PresentFrame(*gm.m));
    // A 4x2 view fills an 8x4 window, so each source pixel is repeated twice in both directions
    // without blending: x = 5, y = 3 shows source pixel (4, 2).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(ShownAt(gm.screen, x, y), Pattern(2 + x / 2, 1 + y / 2)) << x << "," << y;
}

TEST(Present, FullScreenSwitches) {
    GfxMachine gm(64, 48);
    Machine& m = *gm.m;
    gm.Make(0, 64, 48);
    EXPECT_FALSE(IsFullScreen(m));
    EXPECT_TRUE(SetFullScreen(m, true));
    EXPECT_TRUE(IsFullScreen(m));
    EXPECT_EQ(gm.G().fullScreenFlag, 1);
    EXPECT_EQ(gm.screen.DisplayWidth(), HeadlessScreen::kRealDesktopWidth);
    // Asking for the mode already in force returns false.
    EXPECT_FALSE(SetFullScreen(m, true));
    EXPECT_TRUE(SetFullScreen(m, false));
    EXPECT_EQ(gm.screen.DisplayWidth(), 64);

    // Every full-screen mode refused: the display opens windowed, silently.
    gm.screen.RefuseFullScreen(true);
    EXPECT_TRUE(SetFullScreen(m, true));
    // The flag keeps what was requested, while IsFullScreen reports what the display really got.
    EXPECT_EQ(gm.G().fullScreenFlag, 1);
    EXPECT_FALSE(IsFullScreen(m));
}

TEST(Present, LostDisplay) {
    struct Case {
        const char* name;
        bool fullScreen, permanent;
        bool framesGoOn;
    };
    // Only a window lost for good stops the frames and sets errorFlag to 2. A permanent loss in
    // full screen is survived by reopening in a window.
    for (const Case& k : std::initializer_list<Case>{
             {"windowed, restored", false, false, true},
             {"windowed, gone for good", false, true, false},
             {"full screen, gone: falls back to windowed", true, true, true},
         }) {
        GfxMachine gm(32, 24);
        Machine& m = *gm.m;
        gm.Make(0, 32, 24);
        Script s;
        s.Op(0x0005).Op(0x0005).Op(0x0001);  // yield twice, end
        gm.Load(s);
        if (k.fullScreen) SetFullScreen(m, true);
        gm.screen.LoseDevice(k.permanent);
        // Gives the frame something to present, so that it meets the lost device.
        MarkLayerChanged(m, 0);
        bool ran = RunFrame(m);
        EXPECT_EQ(ran, k.framesGoOn) << k.name;
        EXPECT_EQ(m.errorFlag, k.framesGoOn ? 0 : 2) << k.name;
        if (k.fullScreen) {
            EXPECT_FALSE(IsFullScreen(m)) << k.name;
        }
    }
}

TEST(Present, RepaintShowsSlotZeroWithoutComposing) {
    GfxMachine gm(16, 8);
    Machine& m = *gm.m;
    Bitmap& s = gm.Make(0, 16, 8);
    SetPixel(s, 1, 1, {4, 5, 6});
    uint8_t state = gm.G().presentState;
    EXPECT_TRUE(RepaintSlot(m, 0));
    EXPECT_EQ(ShownAt(gm.screen, 1, 1), (Px{4, 5, 6}));
    EXPECT_EQ(gm.G().presentState, state);
    // Slot 3 exists among the eight slots but was given no bitmap.
    EXPECT_FALSE(RepaintSlot(m, 3));
    gm.screen.LoseDevice(true);
    EXPECT_FALSE(RepaintSlot(m, 0));
    EXPECT_EQ(gm.G().surfacesLost, 1);
    // After the failed repaint has recorded the loss, presenting a frame fails as well.
    EXPECT_FALSE(PresentFrame(m));
}

TEST(Present, NothingWithoutTheSystemOpen) {
    TestMachine tm;
    InstallCommands(*tm.m);
    // These two calls have nothing to check afterwards; they must simply return when no graphics
    // are open.
    AddDirtyRect(*tm.m, 0, 0, 0, 4, 4);
    MarkLayerChanged(*tm.m, 0);
    // Succeeds with nothing to show, so a program without graphics can go on running frames.
    EXPECT_TRUE(PresentFrame(*tm.m));
    EXPECT_FALSE(IsFullScreen(*tm.m));
    EXPECT_FALSE(SetFullScreen(*tm.m, true));
    EXPECT_FALSE(CreateSlotBitmap(*tm.m, 0, 4, 4, false));
}

TEST(Present, OpenTwiceFailsAndCloseReleasesEverything) {
    GfxMachine gm(16, 8);
    EXPECT_FALSE(OpenGraphics(*gm.m, false, 16, 8, 1, 4));
    // The refused second opening leaves the first one usable.
    gm.Make(1, 4, 4);
    CloseGraphics(*gm.m);
    // The state object outlives closing; its display, slots and archives do not.
    EXPECT_EQ(gm.G().display, nullptr);
    EXPECT_EQ(gm.G().SlotCount(), 0);
    EXPECT_TRUE(gm.G().imageArchives.empty());
}

TEST(Present, SlotTableSizes) {
    GfxMachine none(16, 8, 0);
    EXPECT_EQ(none.G().SlotCount(), 0);
    EXPECT_EQ(none.G().imageArchives.size(), 2u);
    // Built by hand, because GfxMachine asks for two archives and this case needs a count of 0.
    TestMachine tm;
    HeadlessScreen screen;
    tm.platform.screen = &screen;
    ASSERT_TRUE(OpenGraphics(*tm.m, false, 16, 8, 0, 3));
    EXPECT_EQ(tm.m->gfx->imageArchives.size(), 1u);  // a count of 0 makes one
    // Slot 0 starts visible and the others start hidden, which is why layers have to be switched
    // on before they appear.
    EXPECT_EQ(tm.m->gfx->slots[0].visible, 1);
    EXPECT_EQ(tm.m->gfx->slots[1].visible, 0);
}

}  // namespace
