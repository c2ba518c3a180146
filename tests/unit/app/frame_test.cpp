// The frame as the application runs it, on fake devices: every frame presents
// while every task waits, and a display that cannot present full screen falls
// back to windowed before the machine stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/frame.h"
#include "gfx/bitmap_slots.h"
#include "gfx/display.h"
#include "gfx/present.h"
#include "tests/unit/app/shell_fixture.h"
#include "vm/command_table.h"

namespace {

uint16_t OpOf(std::string_view name) {
    const CommandInfo* c = FindCommand(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? c->opcode : 0xFFFF;
}

// Each task counts its turns in its task variable 0 and yields.
Script CountingTask() {
    Script s;
    s.Op(OpOf("AddTo")).Word(TaskOperand(0)).Word(1);
    s.Op(OpOf("Yield"));
    s.Op(OpOf("Jump")).Word(0);
    return s;
}

// An open system whose slot 0 holds a picture, so a changed layer is presented.
struct FrameMachine : ShellMachine {
    FrameMachine() {
        EXPECT_TRUE(Open());
        EXPECT_TRUE(CreateSlotBitmap(*m, 0, 64, 48, false));
    }
    ~FrameMachine() { SystemClose(*m); }
};

TEST(Frame, AllTasksWaitingKeepsTheMachineAlive) {
    FrameMachine t;
    for (uint8_t i = 0; i < kTaskCount; ++i) {
        Script s;
        s.Op(OpOf("Wait")).Word(60000).Op(OpOf("EndAllTasks"));
        t.Load(s, 0, i);
    }
    int presentsBefore = t.screen.presents;
    for (int frame = 0; frame < 100; ++frame) {
        t.clock.now += 10;
        MarkLayerChanged(*t.m, 0);
        ASSERT_TRUE(RunFrame(*t.m)) << frame;
    }
    EXPECT_EQ(t.screen.presents - presentsBefore, 100);
    EXPECT_EQ(t.m->activeMask, 0xFFFFFFFFu);
}

TEST(Frame, PresentationFallsBackToWindowedThenStops) {
    struct Row {
        bool fullScreen;
        bool windowedWorks;
        bool runs;
    };
    for (const Row& row : std::initializer_list<Row>{
             {true, true, true}, {true, false, false}, {false, false, false}}) {
        auto [fullScreen, windowedWorks, runs] = row;
        FrameMachine t;
        if (fullScreen) {
            ASSERT_TRUE(SetFullScreen(*t.m, true));
        }
        t.screen.failFullScreenPresent = true;
        t.screen.failWindowedPresent = !windowedWorks;
        t.Load(CountingTask());
        MarkLayerChanged(*t.m, 0);
        EXPECT_EQ(RunFrame(*t.m), runs) << fullScreen << windowedWorks;
        EXPECT_EQ(t.m->tasks[0].vars[0], runs ? 1 : 0) << fullScreen << windowedWorks;
        EXPECT_EQ(t.m->errorFlag, runs ? 0 : 2) << fullScreen << windowedWorks;
        EXPECT_FALSE(IsFullScreen(*t.m)) << fullScreen << windowedWorks;
        EXPECT_TRUE(t.boxes.shown.empty());
    }
}

TEST(Frame, AnIdleMachineSleepsUntilTheFirstTimedWaitEnds) {
    struct Row {
        std::vector<int32_t> waits;  // per task: a Wait of this many ms, or -1 for a click wait
        uint32_t expected;
    };
    const std::vector<Row> rows = {
        {{100}, 5},      // longer than the cap
        {{3}, 4},        // the turn strictly after the deadline
        {{100, 2}, 3},   // the earliest of several
        {{0}, 1},        // a wait that ends at the next turn
        {{100, -1}, 1},  // any other wait keeps the millisecond step
    };
    for (const Row& row : rows) {
        TestMachine t;
        for (size_t i = 0; i < row.waits.size(); ++i) {
            Script s;
            if (row.waits[i] >= 0)
                s.Op(OpOf("Wait")).Word(row.waits[i]);
            else
                s.Op(OpOf("Yield"));
            s.Op(OpOf("EndAllTasks"));
            t.Load(s, uint8_t(i), uint8_t(i));
        }
        t.clock.now = 4294967290u;  // the deadlines straddle the wrap
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        if (row.waits.back() < 0) t.m->tasks[row.waits.size() - 1].state = kCursorClickWait;
        EXPECT_EQ(IdleSleepMs(*t.m, 5), row.expected) << row.waits.front();
    }
    TestMachine idle;
    EXPECT_EQ(IdleSleepMs(*idle.m, 5), 1u);  // no task at all
}

// The waits tell the idle loop their deadlines: the loop sleeps until the
// earliest (at most the cap), through a wait that only input ends, and keeps
// the millisecond step for a wait that told nothing or a task that runs.
TEST(Frame, AnIdleMachineSleepsUntilTheEarliestDeadlineItsWaitsReport) {
    enum Kind { kReports50, kReports20, kInputOnly, kSilent, kTimed30, kRuns };
    struct Row {
        const char* name;
        std::vector<Kind> tasks;
        uint32_t expected;  // with a cap of 1000
    };
    const std::vector<Row> rows = {
        {"a blink 50 ms ahead", {kReports50}, 50},
        {"the earlier of two", {kReports50, kReports20}, 20},
        {"a timed wait before the deadline", {kReports50, kTimed30}, 31},
        {"a menu waits for input only", {kInputOnly}, 1000},
        {"a menu beside a blink", {kInputOnly, kReports50}, 50},
        {"a wait that told nothing", {kReports50, kSilent}, 1},
        {"a task that runs", {kInputOnly, kRuns}, 1},
    };
    // Stand-in wait states: each reports as its kind says, and keeps waiting.
    const std::array<uint8_t, 4> stateOf = {kCursorClickWait, kAnimatedClickWait, kHotspotWait,
                                            kChoiceWait};
    for (const Row& row : rows) {
        TestMachine t;
        t.m->waitHandlers[kCursorClickWait] = [](Machine& m) { m.WakeAt(m.NowMs() + 50); };
        t.m->waitHandlers[kAnimatedClickWait] = [](Machine& m) { m.WakeAt(m.NowMs() + 20); };
        t.m->waitHandlers[kHotspotWait] = [](Machine& m) { m.WakeOnInput(); };
        t.m->waitHandlers[kChoiceWait] = [](Machine&) {};
        for (size_t i = 0; i < row.tasks.size(); ++i) {
            Script s;
            if (row.tasks[i] == kTimed30) s.Op(OpOf("Wait")).Word(30);
            s.Op(OpOf("Yield"));
            s.Op(OpOf("Jump")).Word(0);
            t.Load(s, uint8_t(i), uint8_t(i));
        }
        t.clock.now = 4294967000u;  // the deadlines straddle the wrap
        ASSERT_TRUE(RunTurnsFrame(*t.m)) << row.name;
        for (size_t i = 0; i < row.tasks.size(); ++i)
            if (row.tasks[i] < kTimed30) t.m->tasks[i].state = stateOf[size_t(row.tasks[i])];
        ASSERT_TRUE(RunTurnsFrame(*t.m)) << row.name;  // the waits' turns
        if (std::find(row.tasks.begin(), row.tasks.end(), kRuns) != row.tasks.end()) {
            ASSERT_EQ(t.m->tasks[row.tasks.size() - 1].state, kRunning) << row.name;
        }
        EXPECT_EQ(IdleSleepMs(*t.m, 1000), row.expected) << row.name;
    }
}

}  // namespace
