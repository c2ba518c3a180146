/*
 * Feeds scripted input to a headless event loop and checks which window messages arrive, in what
 * order, before which frame, and when the run ends. A fixture parses the script text, builds the
 * loop on a virtual clock and records what the window procedure receives in a list the tests read
 * back. Time moves with the frames run, not with real time: at a step of 10 the frames stand at 0,
 * 10, 20 and so on from the start. Input is held until a window is open, while close events, armed
 * write failures and run limits work without one.
 */
#include "platform/headless/headless_event_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/headless/headless_host.h"
#include "platform/win32_ids.h"
#include "tests/unit/platform/capturing_log.h"

using namespace win32;

namespace {

// A message kept with the frame that was about to run when it arrived, so that timing can be
// checked as well as content. A test with its own procedure may store 0 when the frame does not
// matter.
struct Seen {
    uint64_t frame;  // the frame the message came before (1 = the first)
    WindowMessage msg;
};

// Unpacks the low half of an lParam as a signed coordinate. The int16_t cast restores the sign: -3
// is packed as 0xFFFD and comes back as -3, where the mask alone would give 65533.
int16_t Lo(int32_t l) {
    return int16_t(uint32_t(l) & 0xFFFF);
}
// Shifting as unsigned brings in zeros instead of copies of the sign bit; the cast then gives the
// upper half its own sign.
int16_t Hi(int32_t l) {
    return int16_t(uint32_t(l) >> 16);
}

// A headless loop driven the way the main loop drives it.
struct LoopFixture {
    // The order of these members matters: the loop is handed the clock and the log, so both are
    // built before it and destroyed after it, and the window goes before the loop that made it.
    VirtualClock clock;
    CapturingLog log;
    std::unique_ptr<HeadlessEventLoop> loop;
    std::unique_ptr<Window> window;
    std::vector<Seen> seen;

    // The default start is far from zero, so script times have to count from the start of the run:
    // an event at 25 belongs to clock reading 1000025.
    explicit LoopFixture(std::string_view input, RunLimits limits = {}, uint32_t step = 10,
                         HeadlessHost* host = nullptr, uint32_t start = 1000000)
        : clock(start, step, LocalTime{}) {
        InputScript script;
        std::string error;
        // An EXPECT is needed here, because googletest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(ParseInputScript(input, "test", script, error)) << error;
        // 936 is the code page that typed text is turned into. The window title in Open is given
        // in 932, so the two are independent.
        loop = std::make_unique<HeadlessEventLoop>(clock, log, script.events, limits, 936, host);
    }
    void Open(int w = 640, int h = 480) {
        // The procedure captures this, so the fixture has to stay where it is while the window
        // lives.
        window = loop->CreateWindow(w, h, "Vomarin Window", 932, [this](const WindowMessage& m) {
            // Messages are delivered before their frame is counted, hence the + 1: with no frame
            // run yet, a message belongs to frame 1.
            seen.push_back({loop->FramesRun() + 1, m});
            return 0;
        });
        ASSERT_TRUE(window);
    }
    // Runs frames the way the message loop does; false once the run must end.
    bool Frame() {
        // The body is empty because the call does the work; it repeats until nothing more is due
        // before this frame.
        while (loop->DeliverOne()) {
        }
        // Checked after the messages and before the frame is counted, so a close delivered just
        // now ends the run without one more frame.
        if (loop->QuitRequested()) return false;
        loop->AfterFrame(false);
        return true;
    }
    // Returns how many frames ran, fewer than n when the run ended first. The count is compared
    // before Frame is called; the other order would also deliver the messages that belong to frame
    // n + 1.
    int Frames(int n) {
        int run = 0;
        while (run < n && Frame()) ++run;
        return run;
    }
    std::vector<uint32_t> Messages() const {
        std::vector<uint32_t> out;
        for (const auto& s : seen) out.push_back(s.msg.message);
        return out;
    }
    // The client point MainWindowProc derives from a hit test's screen point.
    std::pair<int, int> ClientOfHitTest(const WindowMessage& m) const {
        WindowRect r;
        EXPECT_TRUE(window->GetRect(r));
        // Takes off the window origin, the border and, vertically, the caption. The SM_ names are
        // used here directly as pixel sizes. The edge points in the tests below imply 3 for the
        // border and 22 for border and caption together, so with the window at (100, 50) the
        // screen point (103, 72) is client (0, 0).
        return {int16_t(Lo(m.lParam) - r.left - SM_CXDLGFRAME),
                int16_t(Hi(m.lParam) - r.top - SM_CYCAPTION - SM_CYDLGFRAME)};
    }
};

TEST(HeadlessLoop, EventsComeBeforeTheFirstFrameThatReachesTheirTime) {
    LoopFixture f("0 key 65\n25 key 66\n30 key 67\n");
    f.Open();
    // Five frames run at 0, 10, 20, 30 and 40. Each key gives a key-down and a character, which
    // puts the key-downs at indexes 0, 2 and 4.
    f.Frames(5);
    ASSERT_EQ(f.seen.size(), 6u);
    EXPECT_EQ(f.seen[0].frame, 1u);  // time 0: before the first frame
    EXPECT_EQ(f.seen[0].msg.wParam, 65u);
    EXPECT_EQ(f.seen[2].frame, 4u);  // time 25: the frame at 30 is the first to reach it
    EXPECT_EQ(f.seen[2].msg.wParam, 66u);
    EXPECT_EQ(f.seen[4].frame, 4u);
    EXPECT_EQ(f.seen[4].msg.wParam, 67u);
}

// The web page feeds its player live: an event appended between frames comes
// before the first frame that reaches its time, after those given before it,
// and a clock whose step changes (following real time) still decides that.
TEST(HeadlessLoop, AppendedEventsComeAtTheirTimeAfterTheEarlierOnes) {
    struct Case {
        const char* name;
        const char* script;
        uint64_t appendAfterFrame;  // appended once this many frames ran
        uint64_t ms;
        uint32_t stepFromThen;
        uint64_t expectedFrame;  // the frame the appended key comes before
        size_t expectedIndex;    // its key-down among the messages seen
    };
    // In "due later" the clock stands at 10 after one frame, so an event at 45 misses frames 2 to
    // 5, at 10 to 40, and comes before frame 6, at 50. In "after a file event" the index is 2
    // because key 65 has already left a key-down and a character.
    for (const Case& c : std::initializer_list<Case>{
             {"due at once", "", 2, 20, 10, 3, 0},
             {"due later", "", 1, 45, 10, 6, 0},
             {"after a file event", "0 key 65\n", 1, 10, 10, 2, 2},
             {"bigger steps", "", 1, 100, 40, 4, 0},
         }) {
        LoopFixture f(c.script);
        f.Open();
        f.Frames(int(c.appendAfterFrame));
        f.clock.SetStep(c.stepFromThen);
        InputEvent ev;
        ev.ms = c.ms;
        ev.kind = InputKind::Key;
        ev.vk = 0x42;
        f.loop->Append(ev);
        f.Frames(8);
        // Fatal, because the next lines index into seen and would read past its end if the key had
        // not come.
        ASSERT_GT(f.seen.size(), c.expectedIndex) << c.name;
        EXPECT_EQ(f.seen[c.expectedIndex].msg.wParam, 0x42u) << c.name;
        EXPECT_EQ(f.seen[c.expectedIndex].frame, c.expectedFrame) << c.name;
    }
}

TEST(HeadlessLoop, AnEarlierTimeAfterALaterOneWaitsForIt) {
    // Key 66 is due from the start but stays behind key 65, so both arrive before the same frame,
    // the one at 30. Sorting the events by time would break this.
    LoopFixture f("30 key 65\n0 key 66\n");
    f.Open();
    f.Frames(5);
    ASSERT_EQ(f.seen.size(), 4u);
    EXPECT_EQ(f.seen[0].msg.wParam, 65u);
    EXPECT_EQ(f.seen[2].msg.wParam, 66u);
    EXPECT_EQ(f.seen[2].frame, 4u);  // file order: never before the line above it
}

TEST(HeadlessLoop, KeysBringTheCharacterAKeyboardAdds) {
    struct Case {
        uint32_t vk, ch;  // ch 0: no character message
    };
    // Letters give lower case, as no Shift is held. Arrows, function keys, Shift and Delete give a
    // key-down alone.
    for (auto [vk, ch] : std::initializer_list<Case>{{VK_RETURN, 13},
                                                     {VK_ESCAPE, 27},
                                                     {VK_BACK, 8},
                                                     {VK_TAB, 9},
                                                     {VK_SPACE, ' '},
                                                     {'A', 'a'},
                                                     {'Z', 'z'},
                                                     {'0', '0'},
                                                     {'9', '9'},
                                                     {0x60, '0'},
                                                     {0x69, '9'},
                                                     {0x6B, '+'},
                                                     {VK_LEFT, 0},
                                                     {VK_F1, 0},
                                                     {VK_SHIFT, 0},
                                                     {VK_DELETE, 0}}) {
        LoopFixture f("0 key " + std::to_string(vk) + "\n");
        f.Open();
        f.Frames(1);
        ASSERT_GE(f.seen.size(), 1u) << vk;
        EXPECT_EQ(f.seen[0].msg.message, WM_KEYDOWN) << vk;
        EXPECT_EQ(f.seen[0].msg.wParam, vk);
        if (ch == 0) {
            EXPECT_EQ(f.seen.size(), 1u) << "vk " << vk;
        } else {
            ASSERT_EQ(f.seen.size(), 2u) << "vk " << vk;
            EXPECT_EQ(f.seen[1].msg.message, WM_CHAR) << vk;
            EXPECT_EQ(f.seen[1].msg.wParam, ch) << "vk " << vk;
        }
    }
}

TEST(HeadlessLoop, MoveHitTestGivesBackTheClientPoint) {
    // The last two points lie outside the 640 by 480 client area but still on the window: -3 and
    // -22 are the first column and row of the outer rectangle, 642 and 482 the last.
    for (auto [x, y] : std::initializer_list<std::pair<int, int>>{
             {0, 0}, {639, 479}, {100, 200}, {-3, -22}, {642, 482}}) {
        LoopFixture f("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n");
        f.Open();
        f.Frames(1);
        ASSERT_EQ(f.Messages(), (std::vector<uint32_t>{WM_NCHITTEST, WM_MOUSEMOVE}))
            << x << "," << y;
        // The two messages use different coordinates: the hit test carries a screen point that has
        // to be converted back, the move a client point that can be compared as it is.
        EXPECT_EQ(f.ClientOfHitTest(f.seen[0].msg), std::make_pair(x, y)) << x << "," << y;
        EXPECT_EQ(Lo(f.seen[1].msg.lParam), x);
        EXPECT_EQ(Hi(f.seen[1].msg.lParam), y);
    }
}

// Windows hit-tests a window only while the pointer is over its outer
// rectangle (frame and caption included): a move beyond it is no hit test, so
// the window keeps the last point it saw.
TEST(HeadlessLoop, AMoveOutsideTheOuterRectangleIsNoHitTest) {
    // The four points in the middle are one pixel past each edge, just beyond the limits accepted
    // in the test above. The mouse move itself is still sent.
    for (auto [x, y] : std::initializer_list<std::pair<int, int>>{
             {-40, -10}, {-4, 0}, {0, -23}, {643, 0}, {0, 483}, {5000, 3000}}) {
        LoopFixture f("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n");
        f.Open();
        f.Frames(1);
        EXPECT_EQ(f.Messages(), (std::vector<uint32_t>{WM_MOUSEMOVE})) << x << "," << y;
    }
}

TEST(HeadlessLoop, HitTestFollowsAMovedWindow) {
    LoopFixture f("10 move 5 6\n");
    f.Open();
    // The frame at 0 runs before the window moves, so the event at 10 has to use the new position
    // and not one remembered from Open.
    f.Frames(1);
    f.window->MoveTo(-SM_CXDLGFRAME, -(SM_CYDLGFRAME + SM_CYCAPTION));  // full-screen placement
    f.Frames(2);
    ASSERT_EQ(f.seen.size(), 2u);
    // With the window there, screen points are client points.
    EXPECT_EQ(Lo(f.seen[0].msg.lParam), 5);
    EXPECT_EQ(Hi(f.seen[0].msg.lParam), 6);
}

TEST(HeadlessLoop, ButtonsGoDownAtThePointerWithTheDoubleClickRule) {
    struct Case {
        const char* name;
        const char* input;
        std::vector<uint32_t> downs;  // the button messages, hit tests left out
    };
    // The second presses at 499 and 500 both arrive before the frame at 500, yet one makes a
    // double click and the other does not, so the interval is taken between script times, not
    // frame times. It has to be below 500. A pointer shift of 2 each way is accepted, a shift of 3
    // is not.
    for (const auto& c : std::initializer_list<Case>{
             {"single", "0 move 10 10\n0 lbutton\n", {WM_LBUTTONDOWN}},
             {"double", "0 lbutton\n100 lbutton\n", {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
             {"third press starts a new pair",
              "0 lbutton\n100 lbutton\n200 lbutton\n",
              {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
             {"too slow", "0 lbutton\n500 lbutton\n", {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
             {"just in time", "0 lbutton\n499 lbutton\n", {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
             {"moved too far",
              "0 lbutton\n10 move 3 0\n20 lbutton\n",
              {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
             {"moved a little",
              "0 lbutton\n10 move 2 2\n20 lbutton\n",
              {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
             {"other button",
              "0 lbutton\n10 rbutton\n20 lbutton\n",
              {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDOWN}},
             {"right double", "0 rbutton\n10 rbutton\n", {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}},
         }) {
        LoopFixture f(c.input);
        f.Open();
        // Sixty frames reach 590, past the latest press, at 500.
        f.Frames(60);
        std::vector<uint32_t> downs;
        for (size_t i = 0; i < f.seen.size(); ++i) {
            uint32_t m = f.seen[i].msg.message;
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN ||
                m == WM_RBUTTONDBLCLK) {
                downs.push_back(m);
                // Protects the i - 1 below: a button message directly follows its own hit test, so
                // it cannot be the first message seen.
                ASSERT_GT(i, 0u);
                EXPECT_EQ(f.seen[i - 1].msg.message, WM_NCHITTEST) << c.name;
                // The button message's client point matches its hit test.
                auto [x, y] = f.ClientOfHitTest(f.seen[i - 1].msg);
                EXPECT_EQ(Lo(f.seen[i].msg.lParam), x) << c.name;
                EXPECT_EQ(Hi(f.seen[i].msg.lParam), y) << c.name;
            }
        }
        EXPECT_EQ(downs, c.downs) << c.name;
    }
}

TEST(HeadlessLoop, TextArrivesAsCharacterBytesOfTheGameCodePage) {
    LoopFixture f("0 text a\xE4\xB8\xAD\n");  // "a中", GBK D6 D0
    f.Open();
    // Two characters take two frames; the third shows that nothing more follows.
    f.Frames(3);
    // One character a frame, as the input box takes them; a two-byte
    // character's bytes in one frame.
    std::vector<std::pair<int, uint32_t>> chars;
    for (const auto& s : f.seen) {
        EXPECT_EQ(s.msg.message, WM_CHAR);
        chars.push_back({int(s.frame), s.msg.wParam});
    }
    EXPECT_EQ(chars, (std::vector<std::pair<int, uint32_t>>{{1, 'a'}, {2, 0xD6}, {2, 0xD0}}));
}

TEST(HeadlessLoop, CloseSendsCloseThenDestroyAndEndsTheRun) {
    LoopFixture f("0 key 13\n20 close\n30 key 14\n");
    f.Open();
    // The frames at 0 and 10 run. The close arrives among the messages due at 20, so that frame
    // does not run and key 14 stays undelivered.
    EXPECT_EQ(f.Frames(10), 2);
    EXPECT_EQ(f.Messages(), (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR, WM_CLOSE, WM_DESTROY}));
    EXPECT_TRUE(f.loop->QuitRequested());
}

TEST(HeadlessLoop, ProcedureThatDestroysOnCloseGetsOneDestroy) {
    LoopFixture f("0 close\n");
    // Set up without Open, because this procedure destroys the window itself. The loop has to cope
    // with the window vanishing during its own callback.
    f.window = f.loop->CreateWindow(640, 480, "", 932, [&f](const WindowMessage& m) {
        f.seen.push_back({0, m});
        if (m.message == WM_CLOSE) {  // DefWindowProc's DestroyWindow
            // Recorded by hand, since resetting the window sends nothing to this procedure. One
            // WM_DESTROY in the result therefore means the loop saw that the window was gone and
            // added none.
            f.seen.push_back({0, {WM_DESTROY, 0, 0}});
            f.window.reset();
        }
        return 0;
    });
    EXPECT_EQ(f.Frames(10), 0);
    EXPECT_EQ(f.Messages(), (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
    EXPECT_TRUE(f.loop->QuitRequested());
}

TEST(HeadlessLoop, InputWaitsForTheWindowButCloseDoesNot) {
    LoopFixture held("0 key 65\n10 move 1 2\n");
    // Three frames pass with no window, so both events are overdue when it opens and arrive
    // together, in script order, before frame 4.
    held.Frames(3);
    held.Open();
    held.Frames(1);
    EXPECT_EQ(held.Messages(),
              (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR, WM_NCHITTEST, WM_MOUSEMOVE}));
    EXPECT_EQ(held.seen[0].frame, 4u);

    // Key 65 is still held when the close falls due, so a close has to pass waiting input;
    // otherwise a run without a window would not end here.
    LoopFixture closed("0 key 65\n10 close\n");
    EXPECT_EQ(closed.Frames(10), 1);
    EXPECT_TRUE(closed.loop->QuitRequested());
    EXPECT_TRUE(closed.seen.empty());
}

TEST(HeadlessLoop, DestroyedWindowGetsNothingAndInputWaitsForTheNextOne) {
    LoopFixture f("10 key 65\n");
    f.Open();
    // Destroying the window from outside neither requests a quit nor calls the procedure: the
    // frames go on and the key is kept.
    f.window.reset();
    f.Frames(3);
    EXPECT_TRUE(f.seen.empty());
    f.Open(320, 240);
    f.Frames(1);
    EXPECT_EQ(f.Messages(), (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR}));
}

TEST(HeadlessLoop, MaxFramesAndMaxTimeEndTheRun) {
    struct Case {
        const char* name;
        RunLimits limits;
        uint32_t step;
        int frames;
    };
    // The first frame at or past the time limit still runs, and the run stops after it. With both
    // limits set, the one reached first decides.
    for (const auto& c : std::initializer_list<Case>{
             {"max frames", {5, std::nullopt}, 10, 5},
             {"max time, step divides it", {std::nullopt, 100}, 10, 11},  // 0, 10, ..., 100
             {"max time, step does not", {std::nullopt, 95}, 10, 11},     // the frame at 100
             {"both, frames first", {3, 100}, 10, 3},
             {"max time 0", {std::nullopt, 0}, 10, 1},
         }) {
        LoopFixture f("", c.limits, c.step);
        // 1000 is a ceiling, so a limit that does not work fails the test instead of looping on.
        EXPECT_EQ(f.Frames(1000), c.frames) << c.name;
        EXPECT_TRUE(f.loop->QuitRequested()) << c.name;
    }
}

TEST(HeadlessLoop, MaxTimeCountsFromTheStartAcrossTheWrap) {
    // The start is 16 below 2^32, so the second frame reads 4294967290 and the third reads 4.
    // Elapsed time has to be an unsigned 32-bit difference: 4 - 4294967280 gives 20.
    LoopFixture f("", {std::nullopt, 100}, 10, nullptr, 4294967280u);
    EXPECT_EQ(f.Frames(1000), 11);
    // 110 past the start wraps to 94; the cast keeps the expected value in 32 bits.
    EXPECT_EQ(f.clock.NowMs(), uint32_t(4294967280u + 11 * 10));
}

TEST(HeadlessLoop, WindowAndTitleAreLogged) {
    LoopFixture f("");
    f.Open(800, 600);
    f.window->SetTitle("\x83\x51\x81\x5B\x83\x80", 932);  // "ゲーム"
    f.window->SetCursor(CursorShape::Wait);
    WindowRect r;
    ASSERT_TRUE(f.window->GetRect(r));
    // GetRect covers border and caption, while Open takes the client size.
    EXPECT_EQ(r.right - r.left, 800 + 2 * SM_CXDLGFRAME);
    EXPECT_EQ(r.bottom - r.top, 600 + SM_CYCAPTION + 2 * SM_CYDLGFRAME);
    EXPECT_EQ(f.log.lines,
              (std::vector<std::string>{"window width=800 height=600", "title text=Vomarin Window",
                                        "title text=\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",
                                        "cursor shape=wait"}));
}

TEST(HeadlessLoop, FailWriteArmsTheHostAtItsTime) {
    auto dir = std::filesystem::temp_directory_path() / "vomarin_loop_failwrite";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "save.dat").string();
    CapturingLog hostLog;
    HeadlessHost host(hostLog, 936);
    // The script says SAVE.DAT and the writes pass save.dat, so names match without regard to
    // case. The host is declared before the fixture and so outlives the loop that points to it.
    LoopFixture f("20 fail write SAVE.DAT\n", {}, 10, &host);
    std::vector<uint8_t> bytes{1, 2, 3};
    f.Frames(2);  // clock at 10: not armed yet
    EXPECT_TRUE(host.WriteFileAtomic(path, "save.dat", bytes));
    f.Frames(1);  // the frame at 20 arms it, with no window at all
    EXPECT_FALSE(host.WriteFileAtomic(path, "save.dat", bytes));
    // One armed failure is used up by one write, so the same call now succeeds.
    EXPECT_TRUE(host.WriteFileAtomic(path, "save.dat", bytes));
    std::filesystem::remove_all(dir);
}

}  // namespace

// The reading assists' lines become the messages a real window gets for them.
TEST(HeadlessLoop, AssistLinesBecomeTheirWindowMessages) {
    struct Case {
        const char* line;
        uint32_t message;
        uint32_t wParam;
        bool altContext;
    };
    // A wheel notch is 120 in the upper half of wParam. Two notches back are -240, which is 0xFF10
    // in 16 bits, so wParam becomes 0xFF100000.
    for (const Case& c : {
             Case{"0 ctrl down\n", WM_KEYDOWN, 0x11, false},
             Case{"0 ctrl up\n", WM_KEYUP, 0x11, false},
             Case{"0 key 0x53 alt\n", WM_SYSKEYDOWN, 0x53, true},
             Case{"0 wheel 1\n", WM_MOUSEWHEEL, 120u << 16, false},
             Case{"0 wheel -2\n", WM_MOUSEWHEEL, uint32_t(uint16_t(-240)) << 16, false},
         }) {
        LoopFixture f(c.line);
        f.Open();
        f.Frames(1);
        // A system key adds no character; nothing else comes with these lines.
        ASSERT_EQ(f.Messages(), std::vector<uint32_t>{c.message}) << c.line;
        EXPECT_EQ(f.seen[0].msg.wParam, c.wParam) << c.line;
        // Bit 29 of a key message's lParam is the context code, set while Alt is held.
        EXPECT_EQ((f.seen[0].msg.lParam & (1 << 29)) != 0, c.altContext) << c.line;
    }
}

// The pad lines become the gamepad messages of one pad; pulled out, its
// buttons give nothing until it is plugged in again under a new id.
TEST(HeadlessLoop, PadLinesBecomeThePadsMessages) {
    struct Expected {
        uint32_t message;
        uint32_t wParam;
        int32_t pad;
    };
    // Nine lines give five messages. Start on the removed pad, the second removal and both
    // additions send nothing. The second addition does not use up an id either, so the last button
    // comes from pad 1, not 2. Pulling the pad out while dpright is held sends no button-up for
    // it.
    LoopFixture f(
        "0 pad a down\n0 pad a up\n0 pad dpright down\n0 pad removed\n0 pad start down\n"
        "0 pad removed\n0 pad added\n0 pad added\n0 pad rightshoulder down\n");
    f.Open();
    f.Frames(1);
    const Expected expected[] = {
        {kPadButtonDownMessage, uint32_t(PadButton::A), 0},
        {kPadButtonUpMessage, uint32_t(PadButton::A), 0},
        {kPadButtonDownMessage, uint32_t(PadButton::DpadRight), 0},
        {kPadRemovedMessage, 0, 0},
        {kPadButtonDownMessage, uint32_t(PadButton::RightShoulder), 1},
    };
    ASSERT_EQ(f.seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(f.seen[i].msg.message, expected[i].message) << i;
        EXPECT_EQ(f.seen[i].msg.wParam, expected[i].wParam) << i;
        EXPECT_EQ(f.seen[i].msg.lParam, expected[i].pad) << i;
    }
}
