/*
 * Checks the parser that turns input script text into timed events and a separate list of message
 * box answers. Valid scripts go through a small helper and are compared field by field; malformed
 * ones have to fail with a message that names file, line and fault. A failed parse must not change
 * the caller's script, and a file that cannot be loaded must be named in the error.
 */
#include "platform/replay/input_script.h"

#include <gtest/gtest.h>

#include "platform/gamepad.h"

namespace {

// Parses text that has to be valid. A failure is recorded without stopping the test, so callers
// check the number of events with a fatal assertion before indexing into them.
InputScript Parse(std::string_view text) {
    InputScript s;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, "in.txt", s, error)) << error;
    return s;
}

TEST(InputScript, EveryLineKind) {
    InputScript s = Parse(
        "# a comment line\n"
        "\n"
        "   \t\n"
        "0 key 13\n"
        "10 key 0x1b   # Esc\n"
        "20 move 100 -5\r\n"
        "30 lbutton\n"
        "40 rbutton\n"
        "50 text hello # world  \n"
        "60 close\n"
        "70 fail write SAVE\\save 01.dat  # the first slot\n"
        "80 fail read SAVE\\save 02.dat\n"
        "box 6\n"
        "box 0x2\n");
    // Fourteen lines give nine events: the comment and the two blank lines give none, and the two
    // box lines go to boxAnswers.
    ASSERT_EQ(s.events.size(), 9u);
    const auto& e = s.events;
    EXPECT_EQ(e[0].kind, InputKind::Key);
    EXPECT_EQ(e[0].vk, 13);
    EXPECT_EQ(e[0].ms, 0u);
    EXPECT_EQ(e[0].line, 4);
    EXPECT_EQ(e[1].vk, 0x1b);
    EXPECT_EQ(e[1].ms, 10u);
    EXPECT_EQ(e[2].kind, InputKind::Move);
    EXPECT_EQ(e[2].x, 100);
    // This line ends in \r\n; the carriage return must not be taken as part of the number.
    EXPECT_EQ(e[2].y, -5);
    EXPECT_EQ(e[3].kind, InputKind::LButton);
    EXPECT_EQ(e[4].kind, InputKind::RButton);
    EXPECT_EQ(e[5].kind, InputKind::Text);
    EXPECT_EQ(e[5].text, "hello # world  ");  // typed text is taken as it stands
    EXPECT_EQ(e[6].kind, InputKind::Close);
    EXPECT_EQ(e[7].kind, InputKind::FailWrite);
    // Unlike typed text, a file name ends before the comment and the blanks in front of it, while
    // the blank inside the name stays.
    EXPECT_EQ(e[7].text, "SAVE\\save 01.dat");
    EXPECT_EQ(e[7].ms, 70u);
    EXPECT_EQ(e[8].kind, InputKind::FailRead);
    EXPECT_EQ(e[8].text, "SAVE\\save 02.dat");
    EXPECT_EQ(e[8].ms, 80u);
    // Box answers carry no time and are kept in script order, in decimal or hexadecimal: 0x2 gives
    // 2.
    EXPECT_EQ(s.boxAnswers, (std::vector<int>{6, 2}));
}

TEST(InputScript, AssistLines) {
    struct Case {
        const char* line;
        InputKind kind;
        int vk;
        bool alt;
        int notches;
    };
    // The ctrl lines leave vk at 0, so a reader of the event has to tell them by kind; the key
    // code is supplied later, when the message is made. The wheel accepts 100 notches, and the
    // malformed lines below show that 101 and 0 are refused.
    for (const Case& c : {
             Case{"5 ctrl down\n", InputKind::CtrlDown, 0, false, 0},
             Case{"5 ctrl up  # released\n", InputKind::CtrlUp, 0, false, 0},
             Case{"5 key 0x53 alt\n", InputKind::Key, 0x53, true, 0},
             Case{"5 key 65\n", InputKind::Key, 65, false, 0},
             Case{"5 wheel 3\n", InputKind::Wheel, 0, false, 3},
             Case{"5 wheel -100\n", InputKind::Wheel, 0, false, -100},
         }) {
        InputScript s = Parse(c.line);
        ASSERT_EQ(s.events.size(), 1u) << c.line;
        EXPECT_EQ(s.events[0].kind, c.kind) << c.line;
        EXPECT_EQ(s.events[0].vk, c.vk) << c.line;
        EXPECT_EQ(s.events[0].alt, c.alt) << c.line;
        EXPECT_EQ(s.events[0].notches, c.notches) << c.line;
        EXPECT_EQ(s.events[0].ms, 5u) << c.line;
    }
}

TEST(InputScript, PadLines) {
    struct Case {
        const char* line;
        InputKind kind;
        PadButton button;
    };
    // Removed and added name no button, and their padButton equals int(PadButton::A). The field
    // therefore means something only after kind has been checked.
    for (const Case& c : {
             Case{"5 pad a down\n", InputKind::PadDown, PadButton::A},
             Case{"5 pad b up\n", InputKind::PadUp, PadButton::B},
             Case{"5 pad start down # the backlog\n", InputKind::PadDown, PadButton::Start},
             Case{"5 pad rightshoulder down\n", InputKind::PadDown, PadButton::RightShoulder},
             Case{"5 pad dpup down\n", InputKind::PadDown, PadButton::DpadUp},
             Case{"5 pad dpdown up\n", InputKind::PadUp, PadButton::DpadDown},
             Case{"5 pad dpleft down\n", InputKind::PadDown, PadButton::DpadLeft},
             Case{"5 pad dpright down\n", InputKind::PadDown, PadButton::DpadRight},
             Case{"5 pad removed\n", InputKind::PadRemoved, PadButton::A},
             Case{"5 pad added\n", InputKind::PadAdded, PadButton::A},
         }) {
        InputScript s = Parse(c.line);
        ASSERT_EQ(s.events.size(), 1u) << c.line;
        EXPECT_EQ(s.events[0].kind, c.kind) << c.line;
        EXPECT_EQ(s.events[0].padButton, int(c.button)) << c.line;
        EXPECT_EQ(s.events[0].ms, 5u) << c.line;
    }
}

TEST(InputScript, TextKeepsUtf8) {
    // The text has no final newline, so the last line has to be taken at the end of the input as
    // well.
    InputScript s = Parse("5 text \xE4\xB8\xAD\xE6\x96\x87");
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].text, "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(InputScript, MalformedLinesNameFileLineAndFault) {
    struct Case {
        // A std::string and not a char pointer, because the last case holds a NUL in the middle.
        std::string text;
        int line;
        const char* fault;  // a piece of the message
    };
    // Key codes run from 1 to 255, so 0 and 256 both fail, and 0x without digits is no number. The
    // twenty-digit time is above the largest 64-bit value, about 1.8e19, and has to be refused
    // instead of wrapping. One faulty fail line appears twice to check that its message offers
    // both the write and the read form. The last string is given its length, 17, since without it
    // the text would end at the NUL and show another fault.
    for (const auto& c : std::initializer_list<Case>{
             {"0 key 13\nkey 13\n", 2, "expected a time"},
             {"-5 key 13\n", 1, "expected a time"},
             {"0 jump\n", 1, "unknown event \"jump\""},
             {"0\n", 1, "missing event"},
             {"0 key\n", 1, "needs a virtual-key code"},
             {"0 key 256\n", 1, "bad virtual-key code"},
             {"0 key 0\n", 1, "bad virtual-key code"},
             {"0 key 0x\n", 1, "bad virtual-key code"},
             {"0 key 13 14\n", 1, "unexpected \"14\""},
             {"# ok\n\n0 move 1\n", 3, "move needs x and y"},
             {"0 move 1 40000\n", 1, "bad y"},
             {"0 move a 1\n", 1, "bad x"},
             {"0 lbutton now\n", 1, "unexpected \"now\""},
             {"0 close 1\n", 1, "unexpected \"1\""},
             {"0 text\n", 1, "text needs"},
             {"0 text \xFF\n", 1, "not valid UTF-8"},
             {"0 fail open x\n", 1, "fail write NAME"},
             {"0 fail open x\n", 1, "fail read NAME"},
             {"0 fail write\n", 1, "needs a file name"},
             {"0 fail read\n", 1, "fail read needs a file name"},
             {"0 fail write   # only a comment\n", 1, "needs a file name"},
             {"0 key 13 shift\n", 1, "unexpected \"shift\""},
             {"0 key 13 alt alt\n", 1, "unexpected \"alt\""},
             {"0 ctrl\n", 1, "ctrl down"},
             {"0 ctrl left\n", 1, "ctrl up"},
             {"0 ctrl down now\n", 1, "unexpected \"now\""},
             {"0 wheel\n", 1, "wheel needs"},
             {"0 wheel 0\n", 1, "bad wheel turn"},
             {"0 wheel 101\n", 1, "bad wheel turn"},
             {"0 wheel up\n", 1, "bad wheel turn"},
             {"0 wheel 1 2\n", 1, "unexpected \"2\""},
             {"0 pad\n", 1, "pad needs a button"},
             {"0 pad x down\n", 1, "unknown pad button \"x\" (expected a, b, start"},
             {"0 pad A down\n", 1, "unknown pad button \"A\""},
             {"0 pad a\n", 1, "expected \"pad a down\" or \"pad a up\""},
             {"0 pad a pressed\n", 1, "pad a up"},
             {"0 pad a down now\n", 1, "unexpected \"now\" after pad a down"},
             {"0 pad removed 2\n", 1, "unexpected \"2\" after pad removed"},
             {"box\n", 1, "box needs"},
             {"box 8\n", 1, "bad button id"},
             {"box 1 2\n", 1, "unexpected \"2\""},
             {"99999999999999999999 key 1\n", 1, "expected a time"},
             {std::string("0 key 1\n0 key\0 1\n", 17), 2, "NUL"},
         }) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "moves.txt", s, error)) << c.text;
        std::string prefix = "moves.txt:" + std::to_string(c.line) + ": ";
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with file and line.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << c.text << " -> " << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(InputScript, FailedParseLeavesTheOutputAlone) {
    InputScript s;
    s.boxAnswers = {1};
    std::string error;
    // The first line is valid and the second is not, so an answer of 2 has been read by the time
    // the parse fails. The old answer 1 has to survive, which means results are handed over only
    // after the whole text has passed.
    EXPECT_FALSE(ParseInputScript("box 2\n0 bad\n", "f", s, error));
    EXPECT_EQ(s.boxAnswers, std::vector<int>{1});
}

TEST(InputScript, MissingFileIsAnError) {
    InputScript s;
    std::string error;
    // The path has to be one that does not exist on the machine running the test.
    EXPECT_FALSE(LoadInputScript("/nonexistent/input.txt", s, error));
    EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos) << error;
}

}  // namespace
