/*
 * Drives the text commands for messages, fonts, menus, hotspots and the input box one at a time,
 * and checks what they leave in the machine. A command test builds a script, hands it to Run, and
 * compares the returned step and the machine's fields. Commands that wait only put the task into a
 * wait state; the menu tests then play frames by setting events and mouse position and calling
 * that state's handler. The fixtures build on each other, so a derived SetUp runs its base first
 * and adds bitmaps and menu items. The input box tests feed window messages instead and step the
 * box after them.
 */
#include <cstring>

#include "platform/win32_ids.h"
#include "text/input_box.h"
#include "text/message.h"
#include "text_fixture.h"
#include "vm/engine_texts.h"

namespace {

class CommandTest : public TextTest {
protected:
    // Runs one command of the current task and returns its result.
    CommandStep Run(const Script& s) {
        // The bytes are kept in the fixture because the operand pointers set below point into
        // them, and the script is often a temporary that is gone after the call. The opcode is the
        // first two bytes, low byte first, and operands begin at offset 2, so a script needs at
        // least those two bytes.
        bytes = s.bytes;
        m.BeginOperands(bytes.data() + 2, bytes.data() + bytes.size());
        uint16_t op = uint16_t(bytes[0] | bytes[1] << 8);
        return StepCommand(m, op);
    }
    std::vector<uint8_t> bytes;
};

// Twelve words of 4 bytes give the 48 in the result; the 2 opcode bytes are not counted. The
// record keeps one byte per operand, so 300 is stored as 300 - 256 = 44. The command also clears
// kCompleteNow while leaving kClickCompletes, so an earlier completion does not carry over into
// this wait.
TEST_F(CommandTest, WaitClickCursorStoresLowBytesInTheMessageRecordAndWaits) {
    CurrentMessage(m).revealFlags = kClickCompletes | kCompleteNow;
    Script s;
    s.Op(0x030B);
    for (int32_t v : {1, 2, 300, 4, 16, 16, 0, 0, 16, 0, 32, 0}) s.Word(v);
    EXPECT_EQ(Run(s), AdvanceYield(48));
    const MessageRecord& r = CurrentMessage(m);
    EXPECT_EQ(r.windowSlot, 1);
    EXPECT_EQ(r.animationSlot, 2);
    EXPECT_EQ(r.markX, 44);
    EXPECT_EQ(r.markY, 4);
    EXPECT_EQ(r.markWidth, 16);
    EXPECT_EQ(r.frameX[1], 16);
    EXPECT_EQ(r.frameX[2], 32);
    EXPECT_EQ(r.revealFlags, kClickCompletes);
    EXPECT_EQ(m.tasks[0].state, kAnimatedClickWait);
}

TEST_F(CommandTest, AdvancesOfVariableLengthCommands) {
    MakeBitmap(1, 64, 32);
    struct Row {
        const char* what;
        Script script;
        CommandStep result;
    };
    std::vector<Row> rows;
    // Two words and the string with its zero byte make 4 + 4 + 2 = 10. In the next row an operand
    // word replaces the string, which gives 12.
    rows.push_back(
        {"ShowText one letter", Script().Op(0x0200).Word(1).Word(0).Str("A"), Advance(10)});
    rows.push_back({"ShowText variable", Script().Op(0x0200).Word(1).Word(0).Word(TaskOperand(3)),
                    Advance(12)});
    // The two marks follow five words with no terminator, so the length depends on their lead
    // bytes: 20 + 2 here, and 20 + 4 below, where 0x81 starts a two-byte character.
    rows.push_back({"mark of two one-byte characters",
                    Script().Op(0x020B).Word(1).Word(0).Word(1).Word(0).Word(0).Bytes({'>', '<'}),
                    AdvanceYield(22)});
    rows.push_back({"mark of two two-byte characters",
                    Script().Op(0x020B).Word(1).Word(0).Word(1).Word(0).Word(0).Bytes(
                        {0x81, 0xA5, 0x81, 0xA4}),
                    AdvanceYield(24)});
    for (auto& row : rows) {
        // The rows share one machine, so a wait state left by the previous row must not leak into
        // this one.
        m.Current().state = kRunning;
        EXPECT_EQ(Run(row.script), row.result) << row.what;
    }
}

// A variable operand is printed as a signed decimal number, while a plain number in the same place
// raises error 2.
TEST_F(CommandTest, ShowTextOfANegativeNumber) {
    MakeBitmap(1, 64, 32);
    m.Current().vars[3] = -12;
    Run(Script().Op(0x0200).Word(1).Word(0).Word(TaskOperand(3)));
    EXPECT_EQ(std::string(CurrentMessage(m).textBuffer.data()), "-12");
    Run(Script().Op(0x0200).Word(1).Word(0).Word(5));
    EXPECT_EQ(m.errorFlag, 2);  // an immediate is no text
}

// The tested weights fit (operand - 2) * 100: 2 gives 0 and 11 gives 900, while 1 and 12 fall
// outside and give 400. For italic, 1 sets it, 2 clears it and 0 keeps what the slot has. The
// order of the rows therefore matters: the second row reads the 1 left by the first, and the
// fourth the 0 left by the third.
TEST_F(CommandTest, FontAttributes) {
    struct Row {
        int weight, italic;
        int wantWeight, wantItalic;
    };
    for (auto r : std::initializer_list<Row>{
             {1, 1, 400, 1}, {2, 0, 0, 1}, {11, 2, 900, 0}, {12, 0, 400, 0}}) {
        Run(Script().Op(0x0208).Word(4).Word(0).Word(20).Word(r.weight).Word(r.italic).Word(0).Word(
            0));
        EXPECT_EQ(GetFontSlot(m, 4)->weight, r.wantWeight) << r.weight;
        EXPECT_EQ(GetFontSlot(m, 4)->italic, r.wantItalic) << r.weight;
        EXPECT_EQ(GetFontSlot(m, 4)->boxHeight, 16) << "width 0 leaves the box";
    }
}

TEST_F(CommandTest, TaskRevealSpeedRange) {
    EXPECT_EQ(Run(Script().Op(0x020D).Word(3).Word(255)), Advance(8));
    EXPECT_EQ(m.tasks[3].message.revealSpeed, 255);
    // Task index 32 is refused, yet the step still covers the 8 operand bytes, so the script would
    // go on behind the command.
    EXPECT_EQ(Run(Script().Op(0x020D).Word(32).Word(5)), Advance(8));
    EXPECT_EQ(m.errorFlag, 2);
}

TEST_F(CommandTest, CopyFaceNameBeyondTheList) {
    fonts.faces = {{"IPAGothic", 0x30, 8, 16}};
    EnumerateFaces(m);
    m.strings[2].Set("old");
    Run(Script().Op(0x0221).Word(0).Word(StringOperand(2)));
    EXPECT_EQ(m.strings[2].View(), "IPAGothic");
    // An index past the single listed face empties the string; it does not keep the name copied
    // before.
    Run(Script().Op(0x0221).Word(5).Word(StringOperand(2)));
    EXPECT_EQ(m.strings[2].View(), "");
}

TEST_F(CommandTest, MenusWithoutItemsRaiseError7) {
    m.haveTurn = true;
    Run(Script().Op(0x0400).Word(3).Word(1));
    Run(Script().Op(0x040F).Word(GlobalOperand(0)).Word(GlobalOperand(1)));
    // The flag does not hold the error number: it reads 2 while the box shows message 7. The task
    // stays running, so the failed select does not leave it waiting on an empty menu.
    EXPECT_EQ(m.errorFlag, 2);
    EXPECT_EQ(m.Current().state, kRunning);
    ASSERT_FALSE(tm.boxes.shown.empty());
    EXPECT_NE(tm.boxes.shown.back().text.find(texts::kErrorMessages[7]), std::string::npos);
}

class MenuTest : public CommandTest {
protected:
    // Puts two choice items on the bitmap in slot 1, at (10, 10) and (10, 30), with their texts in
    // strings 0 and 1. "Longer" is six 8-pixel cells wide and 16 high, so item 1 covers x 10 to 57
    // and y 30 to 45.
    void SetUp() override {
        CommandTest::SetUp();
        MakeBitmap(1, 200, 100);
        Run(Script().Op(0x0480).Word(1).Word(0));
        Run(Script().Op(0x0481).Word(0).Word(10).Word(10).Word(StringOperand(0)));
        m.strings[1].Set("Longer");
        Run(Script().Op(0x0481).Word(1).Word(10).Word(30).Word(StringOperand(1)));
    }
    ChoiceMenu& Choices() { return Text(m).choices[0]; }
    // Plays one frame of a waiting task. The handler is chosen by the state the last command left,
    // so run a wait command first.
    void Turn(uint32_t ev, int16_t x, int16_t y) {
        m.frameEvents = ev;
        mouseX = x;
        mouseY = y;
        m.waitHandlers[m.Current().state](m);
    }
};

// The extent is the far corner of the items: 10 + 48 = 58 across and 30 + 16 = 46 down. Both are
// exclusive, so (57, 45) still hits item 1 while x 58 or y 46 gives 255, the value for no item.
// Item 0 has an empty text and so no area, which is why its own corner (10, 10) hits nothing.
TEST_F(MenuTest, ChoiceExtentAndEdges) {
    m.strings[0].Set("");
    Run(Script().Op(0x0483).Word(GlobalOperand(0)).Word(GlobalOperand(1)));
    EXPECT_EQ(m.globals[0], 10 + 48);
    EXPECT_EQ(m.globals[1], 46);
    EXPECT_EQ(Run(Script().Op(0x048F).Word(GlobalOperand(5))), AdvanceYield(4));
    struct Row {
        int16_t x, y;
        int current;
    };
    for (auto r : std::initializer_list<Row>{{10, 30, 1},
                                             {57, 45, 1},
                                             {58, 30, 255},
                                             {57, 46, 255},
                                             {9, 30, 255},
                                             {10, 29, 255},
                                             {10, 10, 255}}) {
        Turn(0, r.x, r.y);
        EXPECT_EQ(Choices().current, r.current) << r.x << "," << r.y;
    }
    // This turn makes item 1 current before Return arrives in the next one.
    Turn(0, 20, 35);
    Turn(0x0D, 20, 35);
    EXPECT_EQ(m.globals[5], 1);
    EXPECT_EQ(m.Current().state, kRunning);
}

TEST_F(MenuTest, ChoiceSelectWithNothingHighlighted) {
    Run(Script().Op(0x048F).Word(GlobalOperand(5)));
    Turn(0x0D, -1, -1);
    EXPECT_EQ(m.Current().state, kChoiceWait);
    Turn(0x0D | 0x20, 20, 35);  // Return merged with another key is no select
    EXPECT_EQ(m.Current().state, kChoiceWait);
    Turn(0x300, 20, 35);  // both buttons: neither
    EXPECT_EQ(m.Current().state, kChoiceWait);
    // The right button alone cancels: the result is 255 although the mouse is over item 1.
    Turn(0x200, 20, 35);
    EXPECT_EQ(m.globals[5], 255);
    EXPECT_EQ(m.Current().state, kRunning);
}

// The 255 operand becomes the top byte of the text colour, 0xFF0000, and so shows up in pixel byte
// 2. The colour stays set on the bitmap after the redraw.
TEST_F(MenuTest, HighlightRedrawsInItsColours) {
    Run(Script().Op(0x0485).Word(0).Word(0).Word(255).Word(0).Word(0).Word(0).Word(0).Word(0).Word(
        0));
    Run(Script().Op(0x048F).Word(GlobalOperand(5)));
    Turn(0, 12, 32);
    Bitmap& b = *Gfx(m).SlotBitmap(1);
    EXPECT_EQ(Px(b, 10, 31, 2), 255);
    EXPECT_EQ(b.textColor, 0xFF0000u);
}

// Unlike the choice menu, which keeps waiting when Return finds nothing highlighted, the pair ends
// its wait and reports 256, not 255.
TEST_F(MenuTest, MenuPairSelectWithNothingGivesBoth256) {
    Run(Script().Op(0x04A0).Word(GlobalOperand(2)).Word(GlobalOperand(3)).Word(GlobalOperand(4)));
    Turn(0x0D, -1, -1);
    EXPECT_EQ(m.globals[2], 256);
    EXPECT_EQ(m.globals[4], 256);
    EXPECT_EQ(m.Current().state, kRunning);
}

// The results belong to the waiting task: its operands name task variables 2 and 4, and these must
// resolve in task 0 even though task 1 runs the release. The index and the bit are changed
// together, since bit 2 is 1 << 1 for task 1. Releasing a task that does not wait yields and
// writes nothing.
TEST_F(MenuTest, ReleaseMenuPairWaitFromAnotherTask) {
    Run(Script().Op(0x04A0).Word(TaskOperand(2)).Word(GlobalOperand(3)).Word(TaskOperand(4)));
    m.currentIndex = 1;
    m.currentBit = 2;
    EXPECT_EQ(Run(Script().Op(0x04A1).Word(2).Word(7)), AdvanceYield(8));  // task 2 does not wait
    EXPECT_EQ(Run(Script().Op(0x04A1).Word(0).Word(7)), Advance(8));
    EXPECT_EQ(m.tasks[0].vars[2], 7);
    EXPECT_EQ(m.tasks[0].vars[4], 7);
    EXPECT_EQ(m.tasks[1].vars[2], 0);
    EXPECT_EQ(m.tasks[0].state, kRunning);
}

class HotspotTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Bitmap& src = MakeBitmap(2, 64, 16);
        // Pictures side by side: plain, plain hover, marked, marked hover, each 8 x 8,
        // coloured 1, 2, 3, 4 in pixel byte 0.
        for (int p = 0; p < 4; ++p)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) src.PixelAt(p * 8 + x, y)[0] = uint8_t(p + 1);
        MakeBitmap(3, 100, 50);
    }
    // Sets up two 8 x 8 buttons on slot 3, at (10, 5) and (30, 5). Their four pictures come from
    // slot 2 at x 0, 8, 16 and 24.
    void Begin(uint8_t flags) {
        Run(Script().Op(0x0400).Word(flags).Word(3));
        for (int i = 0; i < 2; ++i)
            Run(Script()
                    .Op(0x0401)
                    .Word(i)
                    .Word(2)
                    .Word(10 + 20 * i)
                    .Word(5)
                    .Word(0)
                    .Word(0)
                    .Word(8)
                    .Word(0)
                    .Word(16)
                    .Word(0)
                    .Word(24)
                    .Word(0)
                    .Word(8)
                    .Word(8));
    }
    // Reads the button's top left pixel, whose byte 0 is the number of the picture drawn there, 1
    // to 4.
    int Shown(int button) { return Px(*Gfx(m).SlotBitmap(3), 10 + 20 * button, 5, 0); }
    HotspotMenu& Hot() { return Text(m).hotspots[0]; }
};

TEST_F(HotspotTest, EdgesHoverAndMarking) {
    Begin(0x0F);
    // The operand is a mask of marked buttons: 2 is bit 1, so button 1 starts with picture 3. The
    // same mask comes back in global 1 at the end.
    Run(Script().Op(0x0402).Word(2));
    Run(Script().Op(0x040F).Word(GlobalOperand(0)).Word(GlobalOperand(1)));
    EXPECT_EQ(Shown(0), 1);
    EXPECT_EQ(Shown(1), 3);
    struct Row {
        int16_t x, y;
        int current;
    };
    for (auto r : std::initializer_list<Row>{
             {10, 5, 0}, {17, 12, 0}, {18, 5, 255}, {17, 13, 255}, {9, 5, 255}}) {
        Turn(0, r.x, r.y);
        EXPECT_EQ(Hot().current, r.current) << r.x << "," << r.y;
    }
    Turn(0, 12, 6);
    EXPECT_EQ(Shown(0), 2);  // plain hover
    Turn(0, 32, 6);
    EXPECT_EQ(Shown(0), 1);
    EXPECT_EQ(Shown(1), 4);  // marked hover
    Turn(0x100, 12, 6);      // the click goes to the last tracked button
    EXPECT_EQ(m.globals[0], 1);
    EXPECT_EQ(m.globals[1], 2);
}

// Button 0 is selected twice for each flag value. With 0x82 it ends marked, mask 1 and picture 3;
// with 0x83 the second selection takes the mark away, leaving mask 0 and picture 1.
TEST_F(HotspotTest, SelectMarksAndUnmarks) {
    for (uint8_t flags : {uint8_t(0x82), uint8_t(0x83)}) {
        Begin(flags);
        for (int round = 0; round < 2; ++round) {
            Run(Script().Op(0x040F).Word(GlobalOperand(0)).Word(GlobalOperand(1)));
            Turn(0, 12, 6);
            Turn(0x0D, 12, 6);
            EXPECT_EQ(m.globals[0], 0);
        }
        EXPECT_EQ(m.globals[1], flags == 0x82 ? 1 : 0) << int(flags);
        EXPECT_EQ(Shown(0), flags == 0x82 ? 3 : 1) << int(flags);
    }
}

TEST_F(CommandTest, CursorClickWaitBlinksAndEnds) {
    MakeBitmap(1, 64, 32);
    MakeBitmap(2, 64, 32);  // the backing picture: black
    Run(Script().Op(0x020B).Word(1).Word(0).Word(2).Word(0).Word(0).Bytes({'>', '<'}));
    MessageRecord& r = CurrentMessage(m);
    EXPECT_EQ(r.markWidth, 8);
    EXPECT_EQ(r.markHeight, 16);
    m.frameEvents = 0x100;
    CursorClickWait(m);  // the first turn draws '<' and the click erases it
    EXPECT_EQ(m.Current().state, kRunning);
    EXPECT_FALSE(Inked(*Gfx(m).SlotBitmap(1), 0, 5));
    // The pen stays one 8-pixel cell further on although the mark itself is gone.
    EXPECT_EQ(r.penX, 8);
}

class InputBoxTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        MakeBitmap(0, 320, 40);
    }
    void Key(uint8_t vk) { Send(win32::WM_KEYDOWN, vk); }
    void Char(uint8_t ch) { Send(win32::WM_CHAR, ch); }
    void Send(uint32_t msg, uint32_t w) {
        // Starts at -1 so that the 0 expected below proves the handler wrote the result. The step
        // after it applies the message, and its return value tells whether the line is finished.
        int32_t result = -1;
        EXPECT_TRUE(InputBoxHandleMessage(m, WindowMessage{msg, w, 0}, result));
        EXPECT_EQ(result, 0);
        last = StepInputBox(m);
    }
    std::string Line() { return std::string(Text(m).inputBox->text.data()); }
    int Caret() { return Text(m).inputBox->caret; }
    bool last = false;
};

// The limit and the caret count bytes, not characters: 8 bytes make a box of 8 * 8 = 64 pixels,
// and passing one two-byte character moves the caret from 4 to 2. With seven bytes entered, a
// two-byte character would need nine and is refused, but a single '8' still fits.
TEST_F(InputBoxTest, EditingKeys) {
    ASSERT_TRUE(OpenInputBox(m, 0, 0, 4, 4, 8, "ab"));
    EXPECT_EQ(Text(m).inputBox->boxWidth, 64);
    Char(0x82);
    Char(0xA0);  // あ goes in when its trail byte arrives
    EXPECT_EQ(Line(), "ab\x82\xA0");
    Key(win32::VK_LEFT);
    EXPECT_EQ(Caret(), 2);
    Char(5);  // Ctrl+E moves right like the arrow
    EXPECT_EQ(Caret(), 4);
    Key(win32::VK_HOME);
    Key(win32::VK_DELETE);
    EXPECT_EQ(Line(), "b\x82\xA0");
    Key(win32::VK_END);
    Char(8);  // Backspace takes both bytes
    EXPECT_EQ(Line(), "b");
    Char(27);
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(Caret(), 0);
    for (char c : std::string("1234567")) Char(uint8_t(c));
    Char(0x82);
    Char(0xA0);  // would end one byte beyond the limit: refused whole
    EXPECT_EQ(Line(), "1234567");
    Char('8');
    Char('9');
    EXPECT_EQ(Line(), "12345678");
    EXPECT_FALSE(last);
    Char(13);
    EXPECT_TRUE(last);
}

// The line travels in two stages. Return makes StepOpenInputBox close the box, and only the task's
// next turn copies the text into string 3.
TEST_F(InputBoxTest, ReturnHandsTheLineToTheWaitingTask) {
    MakeBitmap(1, 64, 32);
    m.strings[3].Set("name");
    Script s;
    s.Op(0x0230).Word(0).Word(0).Word(0).Word(0).Word(StringOperand(3)).Word(10);
    s.Op(0x0001);
    tm.Load(s);
    RunTurnsFrame(m);
    ASSERT_TRUE(Text(m).inputBox);
    EXPECT_EQ(Line(), "name");
    int32_t result;
    InputBoxHandleMessage(m, WindowMessage{win32::WM_CHAR, '!', 0}, result);
    StepOpenInputBox(m);
    InputBoxHandleMessage(m, WindowMessage{win32::WM_CHAR, 13, 0}, result);
    StepOpenInputBox(m);
    EXPECT_FALSE(Text(m).inputBox);
    RunTurnsFrame(m);
    EXPECT_EQ(m.strings[3].View(), "name!");
}

// The limit 300 is cut to 255. The initial text has 254 letters before a two-byte character, so
// byte 255 would be a lone lead byte, and the whole character is dropped.
TEST_F(InputBoxTest, LimitsAndInitialTextCut) {
    std::string initial(254, 'a');
    initial += "\x82\xA0zz";
    ASSERT_TRUE(OpenInputBox(m, 0, 0, 0, 0, 300, initial));
    EXPECT_EQ(Text(m).inputBox->maxLength, 255);
    EXPECT_EQ(Line(), std::string(254, 'a'));          // never half a character
    EXPECT_FALSE(OpenInputBox(m, 0, 0, 0, 0, 8, ""));  // one box at a time
    // The box must be closed first, or the last check would fail to open for the wrong reason.
    // Closing also saves the line in inputResult.
    CloseInputBox(m);
    EXPECT_EQ(std::string(Text(m).inputResult.data()), std::string(254, 'a'));
    EXPECT_FALSE(OpenInputBox(m, 1, 0, 0, 0, 8, ""));  // above LayerCount
}

// The box starts at x 8 and is 4 * 8 = 32 pixels wide, so x 40 is the first column outside. The
// letter fills the cell from 8 and the caret stands at 16: it covers x 17 but no longer x 21.
TEST_F(InputBoxTest, LineIsDrawnBlackOnWhite) {
    ASSERT_TRUE(OpenInputBox(m, 0, 0, 8, 8, 4, "A"));
    StepInputBox(m);
    Bitmap& b = *Gfx(m).SlotBitmap(0);
    EXPECT_FALSE(Inked(b, 9, 10)) << "text pixel is black";
    EXPECT_EQ(Px(b, 8 + 8 + 5, 10, 0), 255) << "box is white";
    EXPECT_EQ(Px(b, 8 + 32, 10, 0), 0) << "outside the box";
    EXPECT_EQ(Px(b, 8 + 8 + 1, 10, 0), 0) << "the caret is inverted white";
}

}  // namespace
