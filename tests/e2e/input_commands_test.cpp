// Group 6 as a script sees it: the frame's input word, event traps and the pointer.
#include <gtest/gtest.h>

#include "tests/support/e2e.h"

namespace {

std::vector<std::string> BoxTexts(const RunResult& r) {
    std::vector<std::string> out;
    for (const LoggedEvent& e : r.All("messagebox"))
        out.push_back(e.Str("caption") + "=" + e.Str("text"));
    return out;
}

// Shows every nonzero FrameEvents word for a second of frames.
const char* kWatchEvents = R"(
        OpenSystem 64, 48, 1, 4, s0, g9
loop:   GetFrameEvents g0
        JumpIfEqual g0, 0, next
        ShowValueBox "ev", g0
next:   AddTo g1, 1
        Yield
        JumpIfLess g1, 100, loop
        EndAllTasks
)";

TEST(InputCommands, FrameEventsCarryKeysAndButtons) {
    GameFolder game("input_frame_events");
    game.AddScripts({kWatchEvents});
    RunResult r = game.Run({},
                           "100 key 0x41\n"
                           "200 lbutton\n"
                           "300 rbutton\n"
                           // Two keys in one frame merge: Return | Space.
                           "400 key 13\n400 key 32\n"
                           // A quick second press is a double click and sets no bit.
                           "500 move 20 20\n600 lbutton\n650 lbutton\n"
                           // Too far apart in time: two single presses.
                           "700 rbutton\n750 key 0x10\n1200 rbutton\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"ev=65", "ev=256", "ev=512", "ev=45", "ev=256",
                                                     "ev=512", "ev=16"}));
}

struct TrapCase {
    const char* name;
    int mask;
    const char* input;
    std::vector<std::string> boxes;
};

TEST(InputCommands, TrapsFireOnTheirMaskBits) {
    const char* script = R"(
        OpenSystem 64, 48, 1, 4, s0, g9
        SetEventMask %MASK%
        SetEventTrap handler
        Wait 800
        ShowValueBox "no trap", 0
        EndAllTasks
handler:
        GetTrapCause g0
        ShowValueBox "cause", g0
        EndAllTasks
)";
    const TrapCase rows[] = {
        {"left_button", 0x100, "100 key 65\n200 rbutton\n300 lbutton\n", {"cause=256"}},
        // The mask tests bits, not key codes: Space (0x20) shares none with 0x0D, 'D' (0x44) does.
        {"return_bits", 0x0D, "100 key 32\n200 key 0x44\n", {"cause=68"}},
        {"return_itself", 0x0D, "100 key 13\n", {"cause=13"}},
        {"mask_zero", 0, "100 key 13\n200 lbutton\n300 rbutton\n", {"no trap=0"}},
    };
    for (const TrapCase& row : rows) {
        std::string source = script;
        source.replace(source.find("%MASK%"), 6, std::to_string(row.mask));
        GameFolder game(std::string("input_trap_") + row.name);
        game.AddScripts({source});
        RunResult r = game.Run({}, row.input);
        EXPECT_EQ(r.exitCode, 0) << row.name << r.stderrText;
        EXPECT_EQ(BoxTexts(r), row.boxes) << row.name;
    }
}

TEST(InputCommands, TrapCauseIsZeroAfterSettingTheTrap) {
    GameFolder game("input_trap_cause_reset");
    game.AddScripts({R"(
        OpenSystem 64, 48, 1, 4, s0, g9
        SetEventMask 0x100
        SetEventTrap handler
        Wait 800
        EndAllTasks
handler:
        GetTrapCause g0
        ShowValueBox "cause", g0
        SetEventTrap again
        GetTrapCause g0
        ShowValueBox "reset", g0
        Wait 800
        EndAllTasks
again:
        GetTrapCause g0
        ShowValueBox "again", g0
        EndAllTasks
)"});
    RunResult r = game.Run({}, "100 lbutton\n300 move 30 30\n400 lbutton\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"cause=256", "reset=0", "again=256"}));
}

TEST(InputCommands, MouseBeforeAndAfterTheWindow) {
    GameFolder game("input_mouse");
    game.AddScripts({R"(
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        SetMouse 5, 5
        OpenSystem 64, 48, 1, 4, s0, g9
        SetMouse 10, 20
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        Wait 200
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        SetMouse 30, 40
        Wait 200
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        EndAllTasks
)"});
    // The move is reported through the hit test; the click after the second
    // SetMouse is at the warped pointer, which the hit test gives back exactly.
    RunResult r = game.Run({}, "100 move 1 2\n300 lbutton\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"x=-1", "y=-1", "x=10", "y=20", "x=1", "y=2",
                                                     "x=30", "y=40"}));
}

}  // namespace

namespace {

// The pointer read back after each move of the input file, on a 160 x 96 window.
const char* kPointerAfterMoves = R"(
        OpenSystem 160, 96, 1, 4, s0, g9
        Wait 150
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        Wait 200
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        EndAllTasks
)";

struct PointerCase {
    const char* name;
    const char* secondMove;  // after "100 move 10 20"
    const char* x;
    const char* y;  // MousePosition after the second move
};

}  // namespace

TEST(InputCommands, APointerOutsideTheWindowLeavesTheLastPointOverIt) {
    for (const PointerCase& row : std::initializer_list<PointerCase>{
             {"far right and below", "500 300", "10", "20"},
             {"just past the right frame", "163 20", "10", "20"},
             {"below the bottom frame", "10 99", "10", "20"},
             // Over the caption and frame the window still hit-tests: negative points.
             {"over the caption", "10 -5", "10", "-5"},
             {"on the left frame", "-3 40", "-3", "40"},
             {"inside", "150 90", "150", "90"},
         }) {
        GameFolder game("input_pointer_outside");
        game.AddScripts({kPointerAfterMoves});
        RunResult r =
            game.Run({}, std::string("100 move 10 20\n300 move ") + row.secondMove + "\n");
        EXPECT_EQ(r.exitCode, 0) << row.name << ": " << r.stderrText;
        EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"x=10", "y=20", std::string("x=") + row.x,
                                                         std::string("y=") + row.y}))
            << row.name;
    }
}
