// The engine's overlays on fake devices: an open panel holds the frame (no
// turn, a still game clock) and takes the player's input but not Ctrl; what
// it and a mark draw goes onto a copy, never into slot 0; a mark the game
// draws under is drawn again over the new pixels, as a whole present would.
#include <gtest/gtest.h>

#include <vector>

#include "app/player/auto_mode_mark.h"
#include "app/player/overlay.h"
#include "engine/frame.h"
#include "gfx/bitmap_slots.h"
#include "gfx/present.h"
#include "tests/unit/app/shell_fixture.h"
#include "vm/command_table.h"

namespace {

Script CountingTask() {
    Script s;
    s.Op(FindCommand("AddTo")->opcode).Word(TaskOperand(0)).Word(1);
    s.Op(FindCommand("Yield")->opcode);
    s.Op(FindCommand("Jump")->opcode).Word(0);
    return s;
}

struct OverlayMachine : ShellMachine {
    OverlayMachine() {
        EXPECT_TRUE(Open());
        EXPECT_TRUE(CreateSlotBitmap(*m, 0, 64, 48, false));
        Bitmap& b = *m->gfx->SlotBitmap(0);
        for (size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = uint8_t(i * 7);
    }
    ~OverlayMachine() { SystemClose(*m); }
    std::vector<uint8_t> Slot0() { return m->gfx->SlotBitmap(0)->pixels; }
    const std::vector<uint8_t>& Shown() { return screen.inner.DisplayPixels(); }
};

// White over everything; Esc closes it.
class WhitePanel final : public OverlayPanel {
public:
    int* taken;
    explicit WhitePanel(int* t) : taken(t) {}
    void Draw(Machine&, Bitmap& picture) override {
        std::fill(picture.pixels.begin(), picture.pixels.end(), 255);
    }
    Answer Take(Machine&, const WindowMessage& msg) override {
        ++*taken;
        return msg.message == win32::WM_KEYDOWN && msg.wParam == win32::VK_ESCAPE ? Answer::Close
                                                                                  : Answer::Kept;
    }
};

// A black square in the top left corner.
class CornerMark final : public OverlayMark {
public:
    bool Shown(Machine&) const override { return true; }
    PictureRect Area(int, int) const override { return {0, 0, 8, 8}; }
    void Draw(Machine&, Bitmap& picture) override {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) picture.PixelAt(x, y)[0] = picture.PixelAt(x, y)[0] / 2;
    }
};

TEST(Overlay, APanelHoldsTheFrameTakesTheInputAndLeavesThePicture) {
    OverlayMachine t;
    t.Load(CountingTask());
    MarkLayerChanged(*t.m, 0);
    t.clock.now += 10;
    ASSERT_TRUE(RunFrame(*t.m));
    ASSERT_EQ(t.m->tasks[0].vars[0], 1);
    const std::vector<uint8_t> before = t.Shown(), slot0 = t.Slot0();
    const uint32_t gameTime = t.m->NowMs();

    int taken = 0;
    OpenPanel(*t.m, std::make_unique<WhitePanel>(&taken));
    MainWindow& w = *t.A().mainWindow;
    for (int frame = 0; frame < 5; ++frame) {
        t.clock.now += 10;
        ASSERT_TRUE(RunFrame(*t.m));
        w.Proc({win32::WM_LBUTTONDOWN, 0, 0});
        w.Proc({win32::WM_KEYDOWN, 'X', 1});
    }
    EXPECT_EQ(t.m->tasks[0].vars[0], 1) << "a task ran under the panel";
    EXPECT_EQ(t.m->NowMs(), gameTime) << "the game clock went on under the panel";
    EXPECT_EQ(t.m->window.inputEvents, 0u) << "input reached the game";
    EXPECT_EQ(taken, 10);
    EXPECT_TRUE(
        std::all_of(t.Shown().begin(), t.Shown().end(), [](uint8_t v) { return v == 255; }));
    EXPECT_EQ(t.Slot0(), slot0) << "the panel drew into the game's picture";
    // Ctrl goes past the panel to the reading assists.
    w.Proc({win32::WM_KEYDOWN, win32::VK_CONTROL, 1});
    EXPECT_TRUE(t.A().assists.ctrlHeld);
    w.Proc({win32::WM_KEYUP, win32::VK_CONTROL, 1});

    w.Proc({win32::WM_KEYDOWN, win32::VK_ESCAPE, 1});
    EXPECT_FALSE(PanelOpen(*t.m));
    t.clock.now += 10;
    ASSERT_TRUE(RunFrame(*t.m));
    EXPECT_EQ(t.m->tasks[0].vars[0], 2);
    EXPECT_EQ(t.m->NowMs(), gameTime + 10) << "the pause did not hold the game clock exactly";
    EXPECT_EQ(t.Shown(), before) << "the picture after the panel is not the game's";
}

TEST(Overlay, AMarkIsDrawnAgainOverWhatTheGameChangesUnderIt) {
    OverlayMachine t;
    AddMark(*t.m, std::make_unique<CornerMark>());
    MarkLayerChanged(*t.m, 0);
    ASSERT_TRUE(PresentWithOverlays(*t.m));
    const std::vector<uint8_t> slot0 = t.Slot0();
    // The game changes a box that reaches into the mark, and one far from it.
    struct Change {
        int x, y, w, h;
    };
    for (const Change& c : {Change{4, 4, 10, 6}, Change{40, 30, 5, 5}}) {
        Bitmap& b = *t.m->gfx->SlotBitmap(0);
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) b.PixelAt(x, y)[1] ^= 0x5A;
        AddDirtyRect(*t.m, 0, c.x, c.y, c.w, c.h);
        ASSERT_TRUE(PresentWithOverlays(*t.m));
        const std::vector<uint8_t> partly = t.Shown();
        // The same picture presented whole.
        t.A().overlays.redraw = true;
        ASSERT_TRUE(PresentWithOverlays(*t.m));
        EXPECT_EQ(partly, t.Shown()) << c.x << "," << c.y;
    }
    // The mark never reached slot 0: the blue it halves (the game changed
    // only green) is still the game's under it.
    EXPECT_EQ(t.Slot0().size(), slot0.size());
    for (size_t i = 0; i < slot0.size(); i += 3) EXPECT_EQ(t.Slot0()[i], slot0[i]) << i / 3;
}

// The reading assists' marks: each shown while its assist is on, each in its
// own place of the top right corner, none overlapping another.
TEST(Overlay, TheAssistsMarksEachHaveTheirPlace) {
    ShellMachine t;
    auto autoMark = MakeAutoModeMark(), fastMark = MakeFastForwardMark(),
         skipMark = MakeReadSkipMark();
    ReadingAssists& a = t.A().assists;
    struct Row {
        bool autoMode, ctrl, shoulder, skip;
        bool autoShown, fastShown, skipShown;
    };
    for (const Row& r : {Row{false, false, false, false, false, false, false},
                         Row{true, false, false, false, true, false, false},
                         Row{false, true, false, false, false, true, false},
                         Row{false, false, true, false, false, true, false},
                         Row{false, false, false, true, false, false, true},
                         Row{true, true, false, true, true, true, true}}) {
        a.autoMode = r.autoMode;
        a.ctrlHeld = r.ctrl;
        a.shoulderHeld = r.shoulder;
        a.readSkip = r.skip;
        EXPECT_EQ(autoMark->Shown(*t.m), r.autoShown);
        EXPECT_EQ(fastMark->Shown(*t.m), r.fastShown);
        EXPECT_EQ(skipMark->Shown(*t.m), r.skipShown);
    }
    const PictureRect areas[] = {autoMark->Area(640, 480), fastMark->Area(640, 480),
                                 skipMark->Area(640, 480)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(areas[i].left, 0);
        EXPECT_LE(areas[i].right, 640);
        for (int j = i + 1; j < 3; ++j)
            EXPECT_TRUE(areas[i].right <= areas[j].left || areas[j].right <= areas[i].left)
                << i << " and " << j << " overlap";
    }
    // Drawn, the skip mark differs from the fast-forward one (its bar).
    Bitmap fast, skip;
    ASSERT_TRUE(fast.CreateBlank(640, 480, false) && skip.CreateBlank(640, 480, false));
    fastMark->Draw(*t.m, fast);
    skipMark->Draw(*t.m, skip);
    auto inked = [](const Bitmap& b, const PictureRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += b.PixelAt(x, y)[0] > 128;
        return n;
    };
    EXPECT_GT(inked(skip, areas[2]), inked(fast, areas[1]));
}

}  // namespace
