// Group 5 as a script sees it: opening the system, the caption, rectangles,
// message boxes, the cursor, display modes, a recreated and a closed window.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/e2e.h"

namespace {

// The scripts here report through the event log: a result goes into a variable, ShowValueBox turns
// it into a box's text, and the test compares the boxes in the order they appeared. Windows,
// titles, cursor shapes and exits are logged as events of their own. The player's part is fed to
// Run as input lines, either timed ("300 lbutton") or as answers to boxes ("box 2"). This line
// opens a 64 x 48 window and puts its result in g9, which the scripts using it leave alone.
constexpr const char* kOpen = "        OpenSystem 64, 48, 1, 4, s0, g9\n";

// Takes the boxes of every command, in log order. Comparing the whole list therefore checks the
// number of boxes as well as their texts.
std::vector<std::string> BoxTexts(const RunResult& r) {
    std::vector<std::string> out;
    for (const LoggedEvent& e : r.All("messagebox")) out.push_back(e.Str("text"));
    return out;
}

// OpenSystem gives 0 when it opens and 1 when it is refused. The second call asks for another
// size, so the single 64 x 48 window event shows that it changed nothing.
TEST(SystemCommands, SecondOpenSystemFails) {
    GameFolder game("sys_open_twice");
    game.AddScripts({R"(
        OpenSystem 64, 48, 1, 4, s0, g0
        OpenSystem 80, 60, 1, 4, s0, g1
        ShowValueBox "first", g0
        ShowValueBox "second", g1
        EndAllTasks
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"0", "1"}));
    auto windows = r.All("window");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].Num("width"), 64);
    EXPECT_EQ(windows[0].Num("height"), 48);
}

TEST(SystemCommands, LongTitleIsCutAndTheScriptGoesOnAfterIt) {
    GameFolder game("sys_long_title");
    std::string title(1100, 'T');
    // Bytes 0 to 1022 are kept, 1023 in all. A cut one byte earlier would lose the E, and one a
    // byte later would add a T after it.
    title[1022] = 'E';  // the last byte kept
    game.AddScripts({std::string(kOpen) + "        SetWindowTitle \"" + title + "\"\n" +
                     "        ShowValueBox \"after\", 7\n        EndAllTasks\n"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    auto titles = r.All("title");
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back().Str("text"), title.substr(0, 1023));
    // The box after the title shows that the script is read on from the end of the whole string,
    // not from the point of the cut.
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"7"}));
}

struct RectCase {
    int x, y, left, top, width, height;
    int inside;
};

// The left and top edges belong to the rectangle, the right and bottom ones do not. From left -10
// with width 5 the columns are -10 to -6, so x = -7 is inside and x = -5 is outside. A zero or
// negative size holds no point.
TEST(SystemCommands, PointInRect) {
    const RectCase rows[] = {
        {5, 5, 0, 0, 10, 10, 1},     {0, 0, 0, 0, 10, 10, 1},     {9, 9, 0, 0, 10, 10, 1},
        {10, 5, 0, 0, 10, 10, 0},    {5, 10, 0, 0, 10, 10, 0},    {-1, 5, 0, 0, 10, 10, 0},
        {0, 0, 0, 0, 0, 10, 0},      {0, 0, 0, 0, 10, 0, 0},      {0, 0, 0, 0, -5, 10, 0},
        {-7, -7, -10, -10, 5, 5, 1}, {-5, -7, -10, -10, 5, 5, 0}, {100, 200, 100, 200, 1, 1, 1},
    };
    std::ostringstream script;
    // Every row reuses g0, so its value is shown before the next row overwrites it; box i then
    // belongs to row i.
    for (const RectCase& c : rows)
        script << "        PointInRect g0, " << c.x << ", " << c.y << ", " << c.left << ", "
               << c.top << ", " << c.width << ", " << c.height
               << "\n        ShowValueBox \"r\", g0\n";
    script << "        EndAllTasks\n";
    GameFolder game("sys_point_in_rect");
    game.AddScripts({script.str()});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> got = BoxTexts(r);
    ASSERT_EQ(got.size(), std::size(rows));
    for (size_t i = 0; i < got.size(); ++i) {
        const RectCase& c = rows[i];
        EXPECT_EQ(got[i], std::to_string(c.inside))
            << "point (" << c.x << "," << c.y << ") in (" << c.left << "," << c.top << ","
            << c.width << "," << c.height << ")";
    }
}

// The script gets the Win32 id less one: Yes is 6 and gives "5". The result is a string because it
// is compared with a box's text.
struct AskCase {
    int icon, buttons, defaultButton;
    int answer;          // the Win32 id the player presses
    int64_t flags;       // what MessageBoxA is asked for
    const char* result;  // the index the script gets
};

// The flags are the sum of three table entries. Row 2 has icon 2 (0x10), buttons 2 (Yes/No, 0x4)
// and default 2 (0x100), which makes 0x114. An index outside its table falls back to entry 0 for
// that part alone: icon 9 and default 7 add nothing in row 10, while its buttons still give 0x004.
TEST(SystemCommands, AskMessageBoxTablesAndResults) {
    const AskCase rows[] = {
        {0, 0, 0, 1, 0x000, "0"},     // OK
        {1, 1, 0, 2, 0x031, "1"},     // OK/Cancel, Cancel
        {2, 2, 2, 6, 0x114, "5"},     // Yes/No, default 2, Yes
        {2, 2, 2, 7, 0x114, "6"},     // No
        {3, 3, 3, 7, 0x243, "6"},     // Yes/No/Cancel, default 3, No
        {4, 4, 0, 4, 0x025, "3"},     // Retry/Cancel, Retry
        {0, 5, 0, 3, 0x002, "2"},     // Abort/Retry/Ignore, Abort
        {0, 5, 0, 5, 0x002, "4"},     // Ignore
        {5, 6, 4, 1, 0x000, "0"},     // past every table: entry 0 of each
        {-1, -1, -1, 1, 0x000, "0"},  // negative: entry 0 of each
        {9, 2, 7, 7, 0x004, "6"},     // icon and default outside, buttons inside
        {1, 100, 1, 1, 0x030, "0"},   // buttons outside
    };
    std::ostringstream script, input;
    script << "        SetMessageCaption \"cap\"\n";
    // Each question keeps its result in its own variable, because the results are shown only after
    // the last question. The answers are used in the order the boxes come up, so line i answers
    // question i.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const AskCase& c = rows[i];
        script << "        SetMessageText \"q" << i << "\"\n        AskMessageBox g" << i << ", "
               << c.icon << ", " << c.buttons << ", " << c.defaultButton << "\n";
        input << "box " << c.answer << "\n";
    }
    for (size_t i = 0; i < std::size(rows); ++i)
        script << "        ShowValueBox \"r\", g" << i << "\n";
    script << "        EndAllTasks\n";
    GameFolder game("sys_ask_box");
    game.AddScripts({script.str()});
    RunResult r = game.Run({}, input.str());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = r.All("messagebox");
    // The first half of the boxes are the questions and the second half their results, so row i's
    // result is at std::size(rows) + i.
    ASSERT_EQ(boxes.size(), 2 * std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const AskCase& c = rows[i];
        std::string name = "row " + std::to_string(i);
        EXPECT_EQ(boxes[i].Str("caption"), "cap") << name;
        EXPECT_EQ(boxes[i].Str("text"), "q" + std::to_string(i)) << name;
        EXPECT_EQ(boxes[i].Num("flags"), c.flags) << name;
        EXPECT_EQ(boxes[i].Num("answer"), c.answer) << name;
        EXPECT_EQ(boxes[std::size(rows) + i].Str("text"), c.result) << name;
    }
}

TEST(SystemCommands, AskMessageBoxEmptiesTheTextButKeepsTheCaption) {
    GameFolder game("sys_ask_empties");
    game.AddScripts({R"(
        SetMessageCaption "cap"
        SetMessageText "question"
        AskMessageBox g0, 0, 0, 0
        AskMessageBox g0, 0, 0, 0
        ShowMessageBox "c2", "t2"
        AskMessageBox g0, 0, 0, 0
        EndAllTasks
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = r.All("messagebox");
    // Three questions and, at index 2, the box of ShowMessageBox itself.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].Str("text"), "question");
    EXPECT_EQ(boxes[1].Str("caption"), "cap");
    EXPECT_EQ(boxes[1].Str("text"), "");
    // ShowMessageBox sets both buffers and leaves its text for the next question.
    EXPECT_EQ(boxes[3].Str("caption"), "c2");
    EXPECT_EQ(boxes[3].Str("text"), "t2");
}

// GBK's bytes for these words happen to form some well-formed UTF-8 as well,
// which the terminal must not take for the words themselves.
TEST(SystemCommands, TheTerminalShowsABoxsWordsInTheGamesCodePage) {
    GameFolder game("sys_box_terminal");
    game.AddScripts({R"(
        ShowMessageBox "星夜小径", "要退出游戏吗？"
        EndAllTasks
)"});
    RunResult r = game.Run({"--codepage", "936"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Caption and text are looked for as one piece, so the words must stand together in the box's
    // line on the terminal.
    EXPECT_NE(r.stderrText.find("): \"星夜小径\": \"要退出游戏吗？\""), std::string::npos)
        << r.stderrText;
}

TEST(SystemCommands, ChangeCursorKnowsArrowAndWaitOnly) {
    GameFolder game("sys_cursor");
    game.AddScripts({std::string(kOpen) + R"(
        ChangeCursor -1
        ChangeCursor 1
        ChangeCursor -2
        ChangeCursor 0
        ChangeCursor 5
        ChangeCursor -1
        EndAllTasks
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> shapes;
    for (const LoggedEvent& e : r.All("cursor")) shapes.push_back(e.Str("shape"));
    // Six calls but three events: the calls that change nothing must log nothing, and one extra
    // event fails the comparison.
    EXPECT_EQ(shapes, (std::vector<std::string>{"wait", "arrow", "wait"}));
}

// A change gives 0 when accepted and 1 when refused, and a refused one leaves the earlier mode in
// place: after 4000 x 3000 the width is still 800, and after 8 bits the depth is still 16. The
// script opens no window, so the modes must work without one.
TEST(SystemCommands, DisplayModesAreVirtual) {
    GameFolder game("sys_modes");
    game.AddScripts({R"(
        GetScreenMetrics g0, g1
        ShowValueBox "w", g0
        ShowValueBox "h", g1
        ChangeScreenResolution 800, 600, g2
        ShowValueBox "ok", g2
        GetScreenMetrics g0, g1
        ShowValueBox "w", g0
        ShowValueBox "h", g1
        GetScreenResolution g0, g1
        ShowValueBox "w", g0
        ShowValueBox "h", g1
        ChangeScreenResolution 4000, 3000, g2
        ShowValueBox "too big", g2
        GetScreenMetrics g0, g1
        ShowValueBox "w", g0
        ChangeColorDepth 16, g2
        ShowValueBox "ok", g2
        GetColorDepth g3
        ShowValueBox "bits", g3
        ChangeColorDepth 8, g2
        ShowValueBox "refused", g2
        GetColorDepth g3
        ShowValueBox "bits", g3
        EndAllTasks
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"1920", "1080", "0", "800", "600", "800",
                                                     "600", "1", "800", "0", "16", "1", "16"}));
}

TEST(SystemCommands, RecreateWindowKeepsTheGameRunningAndListening) {
    GameFolder game("sys_recreate");
    game.AddScripts({std::string(kOpen) + R"(
        RecreateWindow 80, 60
        Wait 50
        ShowValueBox "alive", 1
        SetEventMask 0x100
        SetEventTrap clicked
        Wait 5000
        ShowValueBox "no click", 0
        EndAllTasks
clicked:
        GetTrapCause g0
        ShowValueBox "clicked", g0
        EndAllTasks
)"});
    // The click at 300 ms falls inside the 5000 ms wait, after the trap is set. The trap's cause
    // is then 256, the mask 0x100; a lost click would show "no click" with 0 instead.
    RunResult r = game.Run({}, "300 lbutton\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"1", "256"}));
    auto windows = r.All("window");
    // One event for the opened window and one for its replacement.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1].Num("width"), 80);
    EXPECT_EQ(windows[1].Num("height"), 60);
}

TEST(SystemCommands, ClosingTheWindowEndsWithExitCodeZero) {
    GameFolder game("sys_close");
    game.AddScripts({std::string(kOpen) + R"(
loop:   Wait 100
        Jump loop
)"});
    // The script loops for ever, so the close at 500 ms is what ends the run.
    RunResult r = game.Run({}, "500 close\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    auto exits = r.All("exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].Num("code"), 0);
    EXPECT_GE(exits[0].Num("t"), 500);
    // The exit must come less than one of the script's 100 ms waits after the close.
    EXPECT_LT(exits[0].Num("t"), 600);
}

}  // namespace
