/*
 * Checks how RunTurnsFrame gives the tasks of a machine their turns, in rising task number, and
 * how waits, traps, errors and ended tasks change a frame. Each test loads small scripts into
 * blocks, runs whole frames and then reads task records, globals and the error flag. Counters
 * raised by the scripts show how many turns a task had, so the number of frames run before each
 * check matters. Jump targets are byte offsets: an opcode takes 2 bytes and a word operand 4,
 * which gives targets such as 6 and 14.
 */
#include <gtest/gtest.h>

#include "tests/unit/vm/vm_test_helpers.h"

namespace {

// Each task counts its turns in its task variable 0 and yields.
Script CountingTask() {
    Script s;
    s.Op(OpOf("AddTo")).Word(L(0)).Word(1);
    s.Op(OpOf("Yield"));
    s.Op(OpOf("Jump")).Word(0);
    return s;
}

// A machine whose main window hands out `events` at the next frame.
struct EventMachine {
    TestMachine t;
    // Bound to the machine inside t, so t must stay declared before it. A value written here
    // serves one frame only; a test that needs the event again has to set it again.
    uint32_t& events = t.m->window.inputEvents;
    EventMachine() { t.m->window.exists = true; }
};

}  // namespace

TEST(Scheduler, StartTaskResetsTheRecord) {
    TestMachine t;
    TaskRecord& r = t.m->tasks[4];
    r.depth = 3;
    r.state = kCursorClickWait;
    r.waitCount = 9;
    r.waitTime = 1234;
    r.vars[5] = 5;
    r.trapOffset = 40;
    r.trapMask = 1;
    r.valueCount = 7;
    r.savedOffset[0] = 99;
    // The arguments are task 4, block 2 and offset 0xFFFF. The offset must come back as 65535, not
    // as -1.
    StartTask(*t.m, 4, 2, 0xFFFF);
    EXPECT_EQ(t.m->activeMask, 1u << 4);
    EXPECT_EQ(r.block, 2);
    EXPECT_EQ(r.offset, 0xFFFFu);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.state, kRunning);
    EXPECT_EQ(r.waitCount, 0u);
    EXPECT_EQ(r.vars[5], 0);
    EXPECT_EQ(r.trapBlock, 255);
    // An offset of -1 means that no trap is set; a trap that fires puts the same value back.
    EXPECT_EQ(r.trapOffset, -1);
    EXPECT_EQ(r.trapMask, 0xFFFF);
    EXPECT_EQ(r.valueCount, 0);
    // What the original left alone stays.
    EXPECT_EQ(r.waitTime, 1234u);
    EXPECT_EQ(r.savedOffset[0], 99u);
}

TEST(Scheduler, ATaskStartedAboveRunsInTheSameFrameBelowInTheNext) {
    // Starter 2 has its turn before task 10, so the new task still counts to 1 in this frame.
    // Starter 20 comes after the place of task 10 has passed, so the count stays 0 until the next
    // frame.
    for (uint8_t starter : {uint8_t(2), uint8_t(20)}) {
        TestMachine t;
        t.m->blocks[1] = std::make_unique<PackedBlock>();
        t.m->blocks[1]->bytes = CountingTask().bytes;
        Script s;
        s.Op(OpOf("StartTaskAt")).Word(10).Word(1).Word(0);
        // StartTaskAt with three words fills bytes 0 to 13, so 14 is the Yield. Jumping there
        // keeps the starter alive without starting task 10 afresh each frame, which would reset
        // its counter.
        s.Op(OpOf("Yield")).Op(OpOf("Jump")).Word(14);
        t.Load(s, 0, starter);
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        EXPECT_EQ(t.m->tasks[10].vars[0], starter < 10 ? 1 : 0)
            << "started by task " << int(starter);
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        EXPECT_EQ(t.m->tasks[10].vars[0], starter < 10 ? 2 : 1)
            << "started by task " << int(starter);
    }
}

TEST(Scheduler, ATaskEndedBeforeItsTurnDoesNotRun) {
    TestMachine t;
    t.Load(CountingTask(), 1, 9);
    Script s;
    // Task 3 runs before task 9 and clears its bit in the same frame, so the scheduler has to look
    // at the active mask again before each turn rather than work from a copy made at the start.
    s.Op(OpOf("EndOtherTask")).Word(9);
    s.Op(OpOf("Yield")).Op(OpOf("Jump")).Word(6);
    t.Load(s, 0, 3);
    ASSERT_TRUE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.m->tasks[9].vars[0], 0);
    EXPECT_EQ(t.m->activeMask, 1u << 3);
}

TEST(Scheduler, EndTaskEndsTheTurnAndTheTask) {
    TestMachine t;
    Script s;
    s.Op(OpOf("EndTask"));
    // Must not be reached: if EndTask let the script run on, global 0 would become 1.
    s.Op(OpOf("Assign")).Word(G(0)).Word(1);
    t.Load(s, 0, 0);
    t.Load(CountingTask(), 1, 1);
    ASSERT_TRUE(RunTurnsFrame(*t.m));
    // The second frame shows that task 1 keeps getting turns after task 0 is gone, hence the count
    // of 2.
    ASSERT_TRUE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.m->globals[0], 0);
    EXPECT_EQ(t.m->activeMask, 1u << 1);
    EXPECT_EQ(t.m->tasks[1].vars[0], 2);
}

TEST(Scheduler, EndAllTasksStopsTheRestOfTheFrame) {
    TestMachine t;
    t.Load(Script().Op(OpOf("EndAllTasks")), 0, 2);
    t.Load(CountingTask(), 1, 1);
    t.Load(CountingTask(), 1, 3);
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.m->tasks[1].vars[0], 1) << "a lower task had its turn";
    EXPECT_EQ(t.m->tasks[3].vars[0], 0) << "a higher task gets none";
    // The stop is signalled through errorFlag and the false result, yet no message box appears,
    // unlike a script error.
    EXPECT_EQ(t.m->errorFlag, 1);
    EXPECT_TRUE(t.boxes.shown.empty());
}

TEST(Scheduler, NoTaskLeftStopsTheMachineWithoutABox) {
    TestMachine t;
    t.Load(Script().Op(OpOf("EndTask")));
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.m->errorFlag, 1);
    EXPECT_TRUE(t.boxes.shown.empty());
}

TEST(Scheduler, AnErrorEndsTheFrameAtOnce) {
    TestMachine t;
    // Return with nothing called finds an empty call stack and raises error 2. Task 1 would come
    // next in this frame and must not get its turn.
    t.Load(Script().Op(OpOf("Return")), 0, 0);
    t.Load(CountingTask(), 1, 1);
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.m->tasks[1].vars[0], 0);
    EXPECT_EQ(ShownError(t), 2);
}

TEST(Scheduler, TrapsFireOnTheirMaskOnly) {
    struct Row {
        uint16_t mask;
        uint32_t events;
        bool fires;
    };
    // A trap fires when mask AND events is not 0. For example 0x20 AND 0x2D leaves 0x20 and fires,
    // while 0x100 AND 0x2D leaves 0 and the wait goes on.
    for (auto [mask, events, fires] : std::initializer_list<Row>{{0xFFFF, 0x0D, true},
                                                                 {0, 0x0D, false},
                                                                 {0, 0x100, false},
                                                                 {0x100, 0x100, true},
                                                                 {0x100, 0x200, false},
                                                                 {0x100, 0x2D, false},
                                                                 {0x20, 0x2D, true}}) {
        EventMachine e;
        Script s;
        s.Op(OpOf("Wait")).Word(60000);  // a long wait the trap cancels
        uint32_t handler = s.Here();
        s.Op(OpOf("Assign")).Word(G(0)).Word(1);
        s.Op(OpOf("Yield")).Op(OpOf("Jump")).Word(int32_t(handler));
        e.t.Load(s);
        TaskRecord& task = e.t.m->tasks[0];
        // The first frame only puts the task into its timed wait; the trap is set afterwards, so
        // the next frame meets a task that is already waiting.
        ASSERT_TRUE(RunTurnsFrame(*e.t.m));
        task.trapBlock = 0;
        task.trapOffset = int32_t(handler);
        task.trapDepth = 0;
        task.trapMask = mask;
        e.events = events;
        ASSERT_TRUE(RunTurnsFrame(*e.t.m));
        EXPECT_EQ(task.state, fires ? kRunning : kTimedWait) << std::hex << mask << " " << events;
        EXPECT_EQ(task.trapOffset, fires ? -1 : int32_t(handler))
            << std::hex << mask << " " << events;
        if (fires) {
            // The cause holds the whole event word, not just the part that matched: mask 0x20 with
            // events 0x2D records 0x2D.
            EXPECT_EQ(task.trapCause, uint16_t(events));
        }
        // Firing only redirects the task. The handler's commands run in the following turn, so the
        // global is checked one frame later.
        ASSERT_TRUE(RunTurnsFrame(*e.t.m));
        EXPECT_EQ(e.t.m->globals[0], fires ? 1 : 0) << std::hex << mask << " " << events;
    }
}

TEST(Scheduler, TrapRestoresBlockAndDepthOfItsSetting) {
    EventMachine e;
    Script handlerBlock;
    handlerBlock.Op(OpOf("Assign")).Word(G(1)).Word(7).Op(OpOf("Yield"));
    e.t.m->blocks[2] = std::make_unique<PackedBlock>();
    e.t.m->blocks[2]->bytes = handlerBlock.bytes;
    Script s;
    s.Op(OpOf("Call")).Word(6);
    s.Op(OpOf("Yield")).Op(OpOf("Jump")).Word(6);
    e.t.Load(s);
    TaskRecord& task = e.t.m->tasks[0];
    // The trap is set for block 2 at depth 0, while the script will be one call deep in block 0
    // when it fires. Both values must come from the trap, and the pending call is dropped.
    task.trapBlock = 2;
    task.trapOffset = 0;
    task.trapDepth = 0;
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));
    EXPECT_EQ(task.depth, 1);
    e.events = 0x100;
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));
    EXPECT_EQ(task.depth, 0);
    EXPECT_EQ(task.block, 2);
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));
    EXPECT_EQ(e.t.m->globals[1], 7);
}

TEST(Scheduler, TrapDuringATransitionWaitsForItsEnd) {
    EventMachine e;
    // A transition that takes three turns.
    e.t.m->waitHandlers[kTransition] = [](Machine& m) {
        // Replaces the machine's own transition handler. It runs once per turn while the state is
        // kTransition, so the third frame sets the task running again.
        if (++m.Current().waitCount == 3) m.Current().state = kRunning;
    };
    Script s;
    s.Op(OpOf("Yield"));
    uint32_t handler = s.Here();
    s.Op(OpOf("Assign")).Word(G(0)).Word(1).Op(OpOf("Yield"));
    e.t.Load(s);
    TaskRecord& task = e.t.m->tasks[0];
    task.state = kTransition;
    task.trapBlock = 0;
    task.trapOffset = int32_t(handler);
    e.events = 0x100;  // during the transition: lost for the trap
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));
    EXPECT_EQ(task.trapOffset, int32_t(handler));
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));  // the transition ends in this turn
    EXPECT_EQ(task.state, kRunning);
    EXPECT_EQ(task.trapOffset, int32_t(handler));
    e.events = 0x100;
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));  // runs the Yield, then the trap fires
    EXPECT_EQ(task.offset, handler);
    ASSERT_TRUE(RunTurnsFrame(*e.t.m));
    EXPECT_EQ(e.t.m->globals[0], 1);
}

TEST(Scheduler, TimedWaitEndsStrictlyAfterItsDeadline) {
    struct Row {
        uint32_t start;
        int32_t ms;
        uint32_t waited;  // the clock's advance at which the wait is over
    };
    // The wait ends when the clock is past start plus the low 16 bits of ms. For 70000 that is
    // 70000 - 65536 = 4464, so 4465 is the first advance that ends it. Starts near 0xFFFFFFFF make
    // the deadline wrap, where a plain comparison of the two unsigned times would give the wrong
    // answer.
    for (auto [start, ms, waited] : std::initializer_list<Row>{
             {1000000, 0, 1},
             {1000000, 250, 251},
             {1000000, 70000, 4465},     // only the low 16 bits count
             {0xFFFFFF00u, 1000, 1001},  // the deadline lies past the wrap
             {0xFFFFFFFFu, 0, 1},
             {0xFFFFFFF0u, 0xFFFF, 0x10000},
         }) {
        TestMachine t;
        t.clock.now = start;
        Script s;
        s.Op(OpOf("Wait")).Word(ms);
        s.Op(OpOf("Assign")).Word(G(0)).Word(1).Op(OpOf("Yield"));
        t.Load(s);
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        ASSERT_EQ(t.m->tasks[0].state, kTimedWait);
        // One millisecond earlier the clock stands exactly on the deadline, and the task must
        // still be waiting.
        t.clock.now = start + waited - 1;
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        EXPECT_EQ(t.m->tasks[0].state, kTimedWait) << std::hex << start << " " << ms;
        t.clock.now = start + waited;
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        EXPECT_EQ(t.m->tasks[0].state, kRunning) << std::hex << start << " " << ms;
        EXPECT_EQ(t.m->tasks[0].waitTime, 0u);
        EXPECT_EQ(t.m->globals[0], 0) << "resumes at the next turn";
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        EXPECT_EQ(t.m->globals[0], 1);
    }
}
