#include "text/message.h"

#include <cstring>

#include "text_fixture.h"

namespace {

class MessageTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        MakeBitmap(1, 320, 64);
    }
    Bitmap& Window() { return *Gfx(m).SlotBitmap(1); }
    // Columns with ink on row 5 of the window, counted in 8-pixel cells.
    int InkedCells() {
        int n = 0;
        for (int cell = 0; cell < 40; ++cell) n += Inked(Window(), cell * 8, 5) ? 1 : 0;
        return n;
    }
};

TEST_F(MessageTest, NewLineStepsFromTheMargin) {
    SetTextCursor(m, 1, 100, 40);
    SetLineStep(m, 1, 24);
    NewTextLine(m, 1);
    EXPECT_EQ(GetTextCursorX(m, 1), 0);
    EXPECT_EQ(GetTextCursorY(m, 1), 64);
    EXPECT_EQ(GetTextCursorX(m, 5), 0);  // an empty slot reads 0
}

TEST_F(MessageTest, PenEndsRightOfTheDrawnText) {
    MessageRecord& r = CurrentMessage(m);
    r.penX = 16;
    r.penY = 8;
    uint32_t pen = DrawMessageText(m, 1, 0, std::string_view("AB\x82\xA0"));
    EXPECT_EQ(r.penX, 16 + 32);
    EXPECT_EQ(r.penY, 8);
    EXPECT_EQ(pen, (8u << 16) | 48u);
    // An empty slot draws nothing and puts the pen at 0, 0.
    DrawMessageText(m, 4, 0, std::string_view("A"));
    EXPECT_EQ(r.penX, 0);
    EXPECT_EQ(r.penY, 0);
}

TEST_F(MessageTest, HashesAreExpandedTwice) {
    ShowMessage(m, 1, 0, "A##B");
    EXPECT_EQ(InkedCells(), 1);  // the second expansion drops "#B"
    CurrentMessage(m) = MessageRecord{};
    Gfx(m).slots[1].bitmap.reset();
    MakeBitmap(1, 320, 64);
    CurrentMessage(m).revealSpeed = -1;
    ASSERT_TRUE(ShowMessage(m, 1, 0, "A##B"));
    MessageReveal(m);
    EXPECT_EQ(InkedCells(), 1);  // all at once: the same
}

// A task that shows a revealed message and then ends.
class RevealTest : public MessageTest {
protected:
    void Start(int32_t speed, std::string_view text, bool clickCompletes = false) {
        Script s;
        s.Op(0x0209).Word(speed);
        if (clickCompletes) s.Op(0x020A).Word(1);
        s.Op(0x0200).Word(1).Word(0).Str(text);
        s.Op(0x0001);
        tm.Load(s);
    }
    void Frame(uint32_t ms) {
        tm.clock.now += ms;
        RunTurnsFrame(m);
    }
};

TEST_F(RevealTest, OneCharacterPerTickAndFrame) {
    Start(50,
          "AB\x82\xA0"
          "C");
    Frame(10);  // the command: reveal starts, nothing drawn
    EXPECT_EQ(InkedCells(), 0);
    Frame(10);  // waitTime was cleared: the first character at once
    EXPECT_EQ(InkedCells(), 1);
    Frame(10);
    Frame(10);
    Frame(10);
    Frame(10);
    EXPECT_EQ(InkedCells(), 1);  // 40 ms after: still waiting
    Frame(10);
    EXPECT_EQ(InkedCells(), 2);
    Frame(50);  // the two-byte character counts as one (its ink is in its first cell)
    EXPECT_EQ(InkedCells(), 3);
    EXPECT_EQ(m.tasks[0].message.penX, 32);
    Frame(50);
    EXPECT_EQ(InkedCells(), 4);
    EXPECT_EQ(m.tasks[0].state, kMessageReveal);
    Frame(50);  // the terminator
    EXPECT_EQ(m.tasks[0].state, kRunning);
}

TEST_F(RevealTest, FastSpeedStillOnePerFrame) {
    Start(1, "ABC");
    Frame(10);
    Frame(10);
    Frame(10);
    EXPECT_EQ(InkedCells(), 2);
}

TEST_F(RevealTest, NegativeSpeedDrawsAllAtTheNextTurn) {
    Start(-1, "ABCD");
    Frame(10);
    EXPECT_EQ(InkedCells(), 0);
    Frame(10);
    EXPECT_EQ(InkedCells(), 4);
    EXPECT_EQ(m.tasks[0].state, kRunning);
}

TEST_F(RevealTest, ClickCompletesOnlyWhenAsked) {
    for (bool completes : {false, true}) {
        Gfx(m).slots[1].bitmap.reset();
        MakeBitmap(1, 320, 64);
        Start(1000, "ABCD", completes);
        Frame(10);
        Frame(10);
        events = 0x100;  // left button
        Frame(10);
        EXPECT_EQ(InkedCells(), completes ? 4 : 1) << completes;
    }
}

TEST_F(RevealTest, SkipModeCompletes) {
    Start(1000, "ABCD");
    Text(m).skipMode = 1;
    Frame(10);
    Frame(10);
    EXPECT_EQ(InkedCells(), 4);
}

TEST_F(RevealTest, ControlBytesTakeATickWithoutInk) {
    Start(50, "A\nB");
    Frame(10);
    Frame(10);
    Frame(50);  // the line feed
    EXPECT_EQ(InkedCells(), 1);
    Frame(50);
    EXPECT_EQ(InkedCells(), 2);
}

TEST_F(RevealTest, LoneLeadByteStopsAtTheTerminator) {
    Start(-1, "AB");
    CurrentMessage(m).revealSpeed = 0;  // keep the task's record for the hand-made text
    MessageRecord& r = CurrentMessage(m);
    r.textBuffer.fill('Z');
    std::memcpy(r.textBuffer.data(), "A\x81\0", 3);
    r.textPointer = 0;
    r.windowSlot = 1;
    r.revealSpeed = 5;
    r.revealFlags = kCompleteNow;
    m.tasks[0].state = kMessageReveal;
    MessageReveal(m);
    EXPECT_EQ(m.tasks[0].state, kRunning);
    EXPECT_EQ(InkedCells(), 1);
}

TEST_F(RevealTest, ClockWrapKeepsTheRhythm) {
    tm.clock.now = 0xFFFFFFF0u;
    Start(50, "ABC");
    Frame(10);
    Frame(10);
    EXPECT_EQ(InkedCells(), 1);
    Frame(30);  // across the wrap, 30 ms after the first
    EXPECT_EQ(InkedCells(), 1);
    Frame(20);
    EXPECT_EQ(InkedCells(), 2);
}

TEST_F(MessageTest, TextHookSeesEveryMessage) {
    std::vector<std::string> seen;
    Text(m).textHook = [&](Machine&, const ReadRecord& r) {
        seen.push_back(std::to_string(r.task) + ":" + std::to_string(r.slot) + ":" +
                       std::string(r.text));
    };
    ShowMessage(m, 1, 0, "Hi ##");
    // A message that expands to nothing is nothing the player reads.
    ShowMessage(m, 1, 0, "");
    ShowMessage(m, 1, 0, "#S05");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "0:1:Hi #");
    EXPECT_EQ(TextHookLine(1500, 2, 1, "a\"b\\\n"),
              "{\"t\":1500,\"task\":2,\"slot\":1,\"text\":\"a\\\"b\\\\\\u000a\"}");
}

}  // namespace
