// The frame as the application runs it, on fake devices: every frame presents
// while every task waits, and a display that cannot present full screen falls
// back to windowed before the machine stops.
#include <gtest/gtest.h>

#include "app/frame.h"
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

}  // namespace
