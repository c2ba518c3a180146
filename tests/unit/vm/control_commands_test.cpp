/*
 * Runs short scripts on the virtual machine and checks the commands that steer control: jumps,
 * calls, loops, block changes, and tasks that start, move, await or end each other. A script is
 * plain bytes, a two-byte opcode followed by four bytes per Word, so the offsets used here are
 * sums of those sizes. Load puts a script in a block slot with a task on it, RunTurnsFrame gives
 * the active tasks one frame of turns in rising index order, and the tests then read globals, task
 * records and the shown error code. Each row that runs a script gets its own machine, because
 * tasks share globals, blocks and the active mask.
 */
#include <gtest/gtest.h>

#include "platform/win32_ids.h"
#include "tests/unit/vm/vm_test_helpers.h"

namespace {

// Fills a block slot without starting a task on it, for scripts that are entered from another
// block. The bytes are copied, and a block already in the slot is replaced.
void PutBlock(TestMachine& t, uint8_t slot, const Script& s) {
    t.m->blocks[slot] = std::make_unique<PackedBlock>();
    t.m->blocks[slot]->bytes = s.bytes;
}

}  // namespace

// The state steps as state * 0x41C64E6D + 12345 modulo 2^32, and the low half of the new state is
// scaled to the range: low * (n & 0xFFFF) >> 16. Seed 1 gives 0x41C64E6D + 0x3039 = 0x41C67EA6.
// With n = 0 there is no scaling and the low half 0x7EA6 comes back as it is.
TEST(ControlCommands, NextRandom) {
    TestMachine t;
    Machine& m = *t.m;
    struct Row {
        uint32_t seed, n, result, state;
    };
    for (auto [seed, n, result, state] : std::initializer_list<Row>{
             {0, 0, 12345, 12345},          // the low 16 bits of the new state
             {0, 99, 18, 12345},            // 12345 * 99 >> 16
             {0, 0x10000 + 99, 18, 12345},  // n counts modulo 65536
             {1, 0, 0x7EA6, 0x41C67EA6},
             {0xFFFFFFFF, 0, 57804, 3191464396u},
         }) {
        m.randomState = seed;
        EXPECT_EQ(NextRandom(m, n), result) << seed << " " << n;
        EXPECT_EQ(m.randomState, state) << seed << " " << n;
    }
    // The result stays below n because the low half is at most 65535, and 65535 * n >> 16 is n - 1
    // for each n from 1 to 65535. The state is not reset here, so the draws walk on along one
    // sequence.
    for (uint32_t n : {1u, 2u, 99u, 65535u}) {
        for (int i = 0; i < 200; ++i) EXPECT_LT(NextRandom(m, n), n) << n;
    }
}

TEST(ControlCommands, CheckVersion) {
    struct Row {
        int32_t version;
        std::optional<int> error;
    };
    // The version counts modulo 65536: 0x10000 has the low half 0 and passes like 0, while 1 stops
    // the script with error 11.
    for (auto [version, error] :
         std::initializer_list<Row>{{0, std::nullopt}, {0x10000, std::nullopt}, {1, 11}}) {
        ScriptRun r;
        r.Run(Script().Op(OpOf("CheckVersion")).Word(version));
        EXPECT_EQ(r.Error(), error) << version;
        // errorFlag tells the two ways of stopping apart: 1 after a regular end, 2 after an error.
        EXPECT_EQ(r.m().errorFlag, error ? 2 : 1) << version;
    }
}

// A task has room for eight return frames, and calls and loops share them. Each kind of command
// that needs a frame must therefore fail with error 1 when it asks for the ninth.
TEST(ControlCommands, EightFramesWorkTheNinthOverflows) {
    for (const char* ninth : {"Call", "CallTable", "CallBlock", "LoopStart"}) {
        TestMachine t;
        Script s;
        // Eight nested calls, each to the next command.
        for (int i = 0; i < 8; ++i) {
            // A Call takes 6 bytes, 2 of opcode and 4 of target, so this target is the command
            // right after it. The calls run in a straight line and each leaves a frame behind, as
            // nothing returns.
            int32_t next = int32_t(s.Here() + 6);
            s.Op(OpOf("Call")).Word(next);
        }
        s.Op(OpOf("Assign")).Word(G(0)).Word(8);
        // The target lies beyond the end of the block. A jump there would give error 19, so
        // getting error 1 shows that the frame check comes before the target is used.
        uint32_t target = s.Here() + 100;
        if (std::string_view(ninth) == "Call") s.Op(OpOf("Call")).Word(int32_t(target));
        if (std::string_view(ninth) == "CallTable") s.Op(OpOf("CallTable")).Word(0).Word(0);
        if (std::string_view(ninth) == "CallBlock") s.Op(OpOf("CallBlock")).Word(0).Word(0);
        if (std::string_view(ninth) == "LoopStart") s.Op(OpOf("LoopStart")).Word(2);
        s.Op(OpOf("EndAllTasks"));
        t.Load(s);
        RunTurnsFrame(*t.m);
        // The 8 stored after the eighth call proves that the script got that far before the error.
        EXPECT_EQ(t.m->globals[0], 8) << ninth;
        // The refused command must leave the depth at 8 and not write past the last frame.
        EXPECT_EQ(t.m->tasks[0].depth, 8) << ninth;
        EXPECT_EQ(ShownError(t), 1) << ninth;
    }
}

TEST(ControlCommands, CallAndReturn) {
    ScriptRun r;
    Script s;
    // The subroutine's offset is known only once the code before it is laid out, so a 0 holds the
    // place. Patch(2, ...) below overwrites the operand, which starts right after the two-byte
    // opcode.
    s.Op(OpOf("Call")).Word(0);  // patched below
    s.Op(OpOf("AddTo")).Word(G(0)).Word(10);
    // Without this the main code would run on into the subroutine and meet its Return with no
    // frame left.
    s.Op(OpOf("EndAllTasks"));
    uint32_t sub = s.Here();
    s.Op(OpOf("AddTo")).Word(G(0)).Word(1);
    s.Op(OpOf("Return"));
    s.Patch(2, int32_t(sub));
    r.t.Load(s);
    r.t.Run(1);
    // 1 from the subroutine plus 10 from the command after the Call, so both the call and the way
    // back worked.
    EXPECT_EQ(r.m().globals[0], 11);
    EXPECT_EQ(r.m().tasks[0].depth, 0);
    EXPECT_FALSE(r.Error());
}

TEST(ControlCommands, ReturnAndLoopEndWithoutAFrameUnderflow) {
    for (const char* name : {"Return", "LoopEnd"}) {
        ScriptRun r;
        r.Run(Script().Op(OpOf(name)));
        EXPECT_EQ(r.Error(), 2) << name;
    }
}

// The count is taken modulo 65536, so -1 means 65535 runs. A count whose low half is 0 is refused
// with error 5 before the body runs, and does not skip the loop.
TEST(ControlCommands, LoopCounts) {
    struct Row {
        int32_t count;
        int32_t runs;
        std::optional<int> error;
    };
    for (auto [count, runs, error] : std::initializer_list<Row>{
             {1, 1, std::nullopt},
             {3, 3, std::nullopt},
             {0x10003, 3, std::nullopt},  // 16-bit counts
             {0, 0, 5},
             {0x10000, 0, 5},
             {-1, 65535, std::nullopt},
         }) {
        TestMachine t;
        Script s;
        s.Op(OpOf("LoopStart")).Word(count);
        s.Op(OpOf("AddTo")).Word(G(0)).Word(1);
        s.Op(OpOf("Yield"));  // keeps long loops below the per-turn limit
        s.Op(OpOf("LoopEnd"));
        s.Op(OpOf("EndAllTasks"));
        t.Load(s);
        // With one Yield per iteration the 65535-run row needs more than 65535 frames, and 70000
        // leaves room for that.
        t.Run(70000, 1);
        EXPECT_EQ(t.m->globals[0], runs) << count;
        EXPECT_EQ(ShownError(t), error) << count;
        if (!error) {
            EXPECT_EQ(t.m->tasks[0].depth, 0) << count;
        }
    }
}

// The inner loop must start afresh on each outer pass: 3 * 4 = 12 inner runs and 3 outer ones. A
// LoopEnd belongs to the innermost open loop, which is the top frame.
TEST(ControlCommands, NestedLoops) {
    ScriptRun r;
    Script s;
    s.Op(OpOf("LoopStart")).Word(3);
    s.Op(OpOf("LoopStart")).Word(4);
    s.Op(OpOf("AddTo")).Word(G(0)).Word(1);
    s.Op(OpOf("LoopEnd"));
    s.Op(OpOf("AddTo")).Word(G(1)).Word(1);
    s.Op(OpOf("LoopEnd"));
    r.Run(s);
    EXPECT_EQ(r.m().globals[0], 12);
    EXPECT_EQ(r.m().globals[1], 3);
    EXPECT_FALSE(r.Error());
}

TEST(ControlCommands, CallTableReadsEntriesTwoBytesApart) {
    Script s;
    s.Op(OpOf("CallTable")).Word(G(5)).Word(0);  // table offset patched below
    s.Op(OpOf("EndAllTasks"));
    uint32_t first = s.Here();
    s.Op(OpOf("Assign")).Word(G(0)).Word(1).Op(OpOf("Return"));
    uint32_t second = s.Here();
    s.Op(OpOf("Assign")).Word(G(0)).Word(2).Op(OpOf("Return"));
    uint32_t table = s.Here();
    // Entry i is the 32-bit word at table + 2 * i, so entries overlap: index 1
    // takes the high half of entry 0 and the low half of entry 2.
    s.Word(int32_t(first)).Word(int32_t(second));
    // CallTable's operands are the index at byte 2 and the table offset at byte 6; this fills in
    // the second.
    s.Patch(6, int32_t(table));
    struct Row {
        int32_t index;
        int32_t g0;
        std::optional<int> error;
    };
    // The two entries hold 12 and 24. Index 1 reads the zero high half of 12 and then the low half
    // of 24, which makes 0x00180000, an address far outside the block, hence error 19.
    for (auto [index, g0, error] :
         std::initializer_list<Row>{{0, 1, std::nullopt}, {2, 2, std::nullopt}, {1, 0, 19}}) {
        TestMachine t;
        t.m->globals[5] = index;
        t.Load(s);
        t.Run(1);
        EXPECT_EQ(t.m->globals[0], g0) << index;
        EXPECT_EQ(ShownError(t), error) << index;
        // This holds in the failing row too: the entry itself could be read, so the frame was
        // pushed, and the bad target is noticed afterwards. In the other rows the saved offset is
        // still there after the Return, which lowers the depth but does not clear the slot.
        EXPECT_EQ(t.m->tasks[0].savedOffset[0], 10u) << "returns after the 8 operand bytes";
    }
}

// Here the entry itself cannot be read, which is error 5 and not the 19 of a bad target. Index 1
// with table 7 starts at 7 + 2 * 1 = 9, and 9 + 4 is beyond the 12 bytes.
TEST(ControlCommands, CallTableOutsideTheBlockIsRefused) {
    struct Row {
        int32_t index;
        uint32_t table;
    };
    // The block is 12 bytes long: a 4-byte entry must start at 8 or before.
    for (auto [index, table] :
         std::initializer_list<Row>{{0, 9}, {1, 7}, {0, 0xFFFF}, {-1, 0}, {0x7FFF, 0}}) {
        TestMachine t;
        Script s;
        s.Op(OpOf("CallTable")).Word(index).Word(int32_t(table));
        s.Op(OpOf("EndAllTasks"));
        ASSERT_EQ(s.Here(), 12u);
        t.Load(s);
        EXPECT_FALSE(RunTurnsFrame(*t.m));
        EXPECT_EQ(ShownError(t), 5) << index << " " << table;
        // The entry is checked before the frame is pushed, so a refusal leaves the depth at 0.
        EXPECT_EQ(t.m->tasks[0].depth, 0) << index << " " << table;
    }
}

TEST(ControlCommands, StartTaskAtPicksTheLowestFreeIndex) {
    struct Row {
        uint32_t active;
        int started;
    };
    for (auto [active, started] : std::initializer_list<Row>{
             {0x000FFFFF, 20}, {0xFFFFFFDF, 5}, {0x7FFFFFFF, 31}, {0x1, 1}}) {
        TestMachine t;
        Script s;
        // Task 255 asks for a free index and block 255 for the starter's own block. The command is
        // 2 + 3 * 4 = 14 bytes long, so offset 14 is the Wait below and the new task begins there.
        s.Op(OpOf("StartTaskAt")).Word(255).Word(255).Word(14);
        s.Op(OpOf("Wait")).Word(1000);
        t.Load(s, 3, 0);
        // Each mask has bit 0 set, so the loaded task 0 still gets its turn.
        t.m->activeMask = active;
        for (int i = 1; i < kTaskCount; ++i) t.m->tasks[size_t(i)].state = 8;  // idle turns
        RunTurnsFrame(*t.m);
        EXPECT_EQ(t.m->activeMask, active | (1u << started)) << std::hex << active;
        EXPECT_EQ(t.m->tasks[size_t(started)].block, 3) << "block 255 is the starter's block";
        // Started above task 0, it had its first turn in this frame: it is waiting.
        EXPECT_EQ(t.m->tasks[size_t(started)].offset, 20u) << std::hex << active;
        EXPECT_EQ(t.m->tasks[size_t(started)].state, kTimedWait) << std::hex << active;
    }
}

// The order of the checks shows in the rows. With all 32 tasks active the answer is 3 even for a
// named index, and a taken index gives 18 while others are free. Task 255 alone means any free
// index, so 254 is as much out of range as 32.
TEST(ControlCommands, StartTaskAtRefusals) {
    struct Row {
        int32_t task, block;
        uint32_t active;
        int error;
    };
    for (auto [task, block, active, error] : std::initializer_list<Row>{
             {255, 0, 0xFFFFFFFF, 3},
             {4, 0, 0xFFFFFFFF, 3},
             {1, 0, 0x3, 18},
             {0, 0, 0x1, 18},
             {2, 7, 0x1, 8},    // an empty block
             {2, 200, 0x1, 8},  // no such slot
             {32, 0, 0x1, 5},
             {254, 0, 0x1, 5},
         }) {
        TestMachine t;
        t.Load(Script().Op(OpOf("StartTaskAt")).Word(task).Word(block).Word(0));
        t.m->activeMask = active;
        for (int i = 1; i < kTaskCount; ++i) t.m->tasks[size_t(i)].state = 8;
        EXPECT_FALSE(RunTurnsFrame(*t.m));
        EXPECT_EQ(ShownError(t), error) << task << " " << block << " " << std::hex << active;
    }
}

TEST(ControlCommands, StartTaskAtTakesTheLow16BitsOfTheOffset) {
    TestMachine t;
    Script s;
    // 0x10000 + 20 becomes 20, the offset of the Assign: 14 bytes for this command and 6 for the
    // Wait.
    s.Op(OpOf("StartTaskAt")).Word(1).Word(0).Word(0x10000 + 20);
    s.Op(OpOf("Wait")).Word(1000);
    s.Op(OpOf("Assign")).Word(G(0)).Word(5).Op(OpOf("Wait")).Word(1000);
    t.Load(s);
    RunTurnsFrame(*t.m);
    // Task 0 is held by the Wait at offset 14, so the 5 can come only from the task started behind
    // it.
    EXPECT_EQ(t.m->globals[0], 5);
}

// Moving a task replaces its offset and drops its frames but does not wake it: it stays in its
// timed wait and goes on from the new place when the old 500 have passed.
TEST(ControlCommands, SetTaskPositionMovesAWaitingTask) {
    TestMachine t;
    Script other;
    // Calls the next command, so that the task has a frame which the move must clear.
    other.Op(OpOf("Call")).Word(6);
    other.Op(OpOf("Wait")).Word(500);
    uint32_t moved = other.Here();
    other.Op(OpOf("Assign")).Word(G(0)).Word(9).Op(OpOf("Wait")).Word(60000);
    t.Load(other, 1, 5);
    Script s;
    s.Op(OpOf("Yield"));
    s.Op(OpOf("SetTaskPosition")).Word(5).Word(255).Word(int32_t(moved));
    s.Op(OpOf("Wait")).Word(60000);
    t.Load(s, 0, 0);
    RunTurnsFrame(*t.m);  // task 5 calls and waits
    ASSERT_EQ(t.m->tasks[5].depth, 1);
    RunTurnsFrame(*t.m);  // task 0 moves it
    EXPECT_EQ(t.m->tasks[5].offset, moved);
    EXPECT_EQ(t.m->tasks[5].depth, 0);
    EXPECT_EQ(t.m->tasks[5].state, kTimedWait);
    // Here 255 keeps the block of the task being moved. Task 0 runs in block 0, so taking the
    // caller's block as StartTaskAt does would give 0.
    EXPECT_EQ(t.m->tasks[5].block, 1);
    // 60 frames of 10 add up to 600, more than the 500 the task was waiting for.
    t.Run(60, 10);
    EXPECT_EQ(t.m->globals[0], 9);
}

TEST(ControlCommands, SetTaskPositionOnItselfAddsItsAdvance) {
    ScriptRun r;
    Script s;
    s.Op(OpOf("SetTaskPosition")).Word(0).Word(255).Word(20);
    // The offset becomes 20 and the command's own 12 bytes are added: 32.
    while (s.Here() < 32) s.Op(OpOf("Yield"));
    // The command ends at 14 and nine yields fill the space up to here, so this Assign sits at 32.
    s.Op(OpOf("Assign")).Word(G(0)).Word(1);
    r.Run(s);
    EXPECT_EQ(r.m().globals[0], 1);
}

// Tasks 3 and 31 are in the table but inactive, 40 and 255 are beyond it, and all give error 13.
// As a task number 255 has no special meaning for this command.
TEST(ControlCommands, SetTaskPositionOnAnInactiveTask) {
    for (int32_t task : {3, 31, 40, 255}) {
        ScriptRun r;
        r.Run(Script().Op(OpOf("SetTaskPosition")).Word(task).Word(0).Word(0));
        EXPECT_EQ(r.Error(), 13) << task;
    }
}

TEST(ControlCommands, WaitTaskEnd) {
    TestMachine t;
    Script waiter;
    waiter.Op(OpOf("WaitTaskEnd")).Word(7);
    // 255 waits for all tasks but the caller, which would otherwise wait for itself without end.
    waiter.Op(OpOf("WaitTaskEnd")).Word(255);
    waiter.Op(OpOf("Assign")).Word(G(0)).Word(1);
    waiter.Op(OpOf("EndAllTasks"));
    t.Load(waiter, 0, 0);
    Script worker;
    worker.Op(OpOf("Wait")).Word(30).Op(OpOf("EndTask"));
    t.Load(worker, 1, 7);
    Script other;
    other.Op(OpOf("Wait")).Word(60).Op(OpOf("EndTask"));
    t.Load(other, 2, 9);
    // Task 0 polls until task 7 has ended; task 7 ends after task 0's turn, so
    // task 0 goes on in the next frame.
    int frames = 0;
    // The frame cap stops the test from hanging if task 7 does not end.
    while ((t.m->activeMask & (1u << 7)) != 0 && frames++ < 20) {
        EXPECT_EQ(t.m->tasks[0].offset, 0u);
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        t.clock.now += 10;
    }
    EXPECT_EQ(t.m->tasks[0].offset, 0u);
    ASSERT_TRUE(RunTurnsFrame(*t.m));
    // The first WaitTaskEnd takes 6 bytes; the task now stands on the second one, held by task 9.
    EXPECT_EQ(t.m->tasks[0].offset, 6u);
    // Then it waits for every other task: task 9 too.
    while (t.m->activeMask & (1u << 9)) {
        EXPECT_EQ(t.m->globals[0], 0);
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        t.clock.now += 10;
    }
    // The second wait is over, so the Assign and EndAllTasks run in this one frame, and false
    // reports that the machine has stopped.
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.m->globals[0], 1);
    EXPECT_EQ(t.m->errorFlag, 1);
}

TEST(ControlCommands, WaitTaskEndOnNoOtherTaskGoesOn) {
    for (int32_t task : {255, 31, 40}) {
        ScriptRun r;
        r.Run(Script().Op(OpOf("WaitTaskEnd")).Word(task).Op(OpOf("Assign")).Word(G(0)).Word(1));
        EXPECT_EQ(r.m().globals[0], 1) << task;
    }
}

// Ending a task clears its bit in the active mask but does not break off the turn that is running.
// The Assign before the Yield still happens, and the one after it does not, because the task gets
// no further turn.
TEST(ControlCommands, EndOtherTaskOnItselfRunsOnUntilAYield) {
    TestMachine t;
    Script s;
    s.Op(OpOf("EndOtherTask")).Word(0);
    s.Op(OpOf("Assign")).Word(G(0)).Word(1);
    s.Op(OpOf("Yield"));
    s.Op(OpOf("Assign")).Word(G(0)).Word(2);
    t.Load(s);
    // A second task stays active, so there is still something to run in both frames and the mask
    // ends as bit 1 alone, which is 2.
    Script keep;
    keep.Op(OpOf("Wait")).Word(60000);
    t.Load(keep, 1, 1);
    ASSERT_TRUE(RunTurnsFrame(*t.m));
    ASSERT_TRUE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.m->globals[0], 1);
    EXPECT_EQ(t.m->activeMask, 2u);
}

// Unlike SetTaskPosition, which gives error 13 for such an index, this command passes over it and
// the script goes on.
TEST(ControlCommands, EndOtherTaskIgnoresIndicesBeyondTheTable) {
    for (int32_t task : {32, 200, 255}) {
        ScriptRun r;
        r.Run(Script().Op(OpOf("EndOtherTask")).Word(task).Op(OpOf("Assign")).Word(G(0)).Word(1));
        EXPECT_EQ(r.m().globals[0], 1) << task;
        EXPECT_FALSE(r.Error()) << task;
    }
}

TEST(ControlCommands, JumpBlockAndCallBlock) {
    TestMachine t;
    Script sub;
    sub.Op(OpOf("Yield"));
    sub.Op(OpOf("AddTo")).Word(G(0)).Word(1).Op(OpOf("Return"));
    PutBlock(t, 4, sub);
    Script far;
    far.Op(OpOf("Assign")).Word(G(1)).Word(1).Op(OpOf("EndAllTasks"));
    PutBlock(t, 5, far);
    Script s;
    // Offset 2 enters the subroutine behind its Yield. Entering at 0 would end the turn, and the
    // single frame run below would not reach the end.
    s.Op(OpOf("CallBlock")).Word(4).Word(2);
    s.Op(OpOf("CallBlock")).Word(0x104).Word(2);  // the low byte names the block
    // The script has no end of its own: block 5 ends the run, after both calls have returned to
    // this block.
    s.Op(OpOf("JumpBlock")).Word(5).Word(0);
    t.Load(s);
    t.Run(1);
    EXPECT_EQ(t.m->globals[0], 2);
    EXPECT_EQ(t.m->globals[1], 1);
    EXPECT_FALSE(ShownError(t));
}

// Checked by the command itself, which gives 8, and not left to the fetch of the next opcode,
// which would give 19.
TEST(ControlCommands, JumpOrCallIntoAnEmptyBlock) {
    for (const char* name : {"JumpBlock", "CallBlock"}) {
        ScriptRun r;
        r.Run(Script().Op(OpOf(name)).Word(6).Word(0));
        EXPECT_EQ(r.Error(), 8) << name;
    }
}

// Two string variables are compared as texts, and any other pair as numbers. In the last row the
// invalid operand reads as 0, and 0 is not less than 0.
TEST(ControlCommands, ConditionalJumps) {
    struct Row {
        const char* name;
        Operand a, b;
        bool jumps;
    };
    for (auto [name, a, b, jumps] : std::initializer_list<Row>{
             {"JumpIfEqual", 3, 3, true},
             {"JumpIfEqual", 3, 4, false},
             {"JumpIfNotEqual", 3, 4, true},
             {"JumpIfNotEqual", G(0), 7, false},
             {"JumpIfGreater", 5, 4, true},
             {"JumpIfGreater", 4, 4, false},
             {"JumpIfGreater", S(0), S(1), true},  // "9" after "10" as texts
             {"JumpIfGreater", S(0), 10, false},   // as numbers 9 < 10
             {"JumpIfLess", -1, 0, true},
             {"JumpIfLess", S(1), S(0), true},
             {"JumpIfLess", 0, -0x10000000, false},
         }) {
        ScriptRun r;
        r.m().globals[0] = 7;
        r.m().strings[0].Set("9");
        r.m().strings[1].Set("10");
        Script c;
        // The jump takes 14 bytes and the first Assign 10, so 24 is the start of the second
        // Assign. That one runs in both cases and shows that the script survived the jump.
        c.Op(OpOf(name)).Word(a).Word(b).Word(24);  // a jump skips the first Assign
        c.Op(OpOf("Assign")).Word(G(1)).Word(1);
        c.Op(OpOf("Assign")).Word(G(2)).Word(1);
        r.Run(c);
        EXPECT_EQ(r.m().globals[1], jumps ? 0 : 1) << name << " " << std::hex << a << " " << b;
        EXPECT_EQ(r.m().globals[2], 1) << name;
    }
}

// 99 already means a certain jump, not 99 in 100, and values outside the range act like the
// nearest end: -5 like 0 and 1000 like 99.
TEST(ControlCommands, JumpRandomEdges) {
    struct Row {
        int32_t percent;
        int jumps;  // out of 300 tries: 0 = never, 300 = always, -1 = some
    };
    for (auto [percent, jumps] :
         std::initializer_list<Row>{{0, 0}, {-5, 0}, {99, 300}, {1000, 300}, {50, -1}}) {
        TestMachine t;
        // A fixed seed makes the 50 percent row give the same count on each run.
        t.m->randomState = 12345;
        Script s;
        s.Op(OpOf("LoopStart")).Word(300);
        uint32_t body = s.Here();
        // The 10 bytes of this command and the 10 of the AddTo lead to the LoopEnd, so a jump
        // skips the count but not the loop's end.
        s.Op(OpOf("JumpRandom")).Word(percent).Word(int32_t(body + 10 + 10));
        s.Op(OpOf("AddTo")).Word(G(0)).Word(1);  // not jumped
        s.Op(OpOf("LoopEnd"));
        s.Op(OpOf("EndAllTasks"));
        t.Load(s);
        t.Run(1);
        int jumped = 300 - t.m->globals[0];
        if (jumps >= 0)
            EXPECT_EQ(jumped, jumps) << percent;
        else
            EXPECT_TRUE(jumped > 60 && jumped < 240) << percent << ": " << jumped;
    }
}

TEST(ControlCommands, ShowValueBox) {
    struct Row {
        Operand value;
        const char* text;
    };
    // The value is shown as text: strings as they are and numbers in decimal. An invalid operand
    // and a string index beyond the table both show as 0 and raise no error.
    for (auto [value, text] : std::initializer_list<Row>{
             {S(2), "hello"}, {G(4), "-12"}, {77, "77"}, {-0x10000000, "0"}, {S(20), "0"}}) {
        ScriptRun r;
        r.t.platform.codepage = 932;
        r.m().strings[2].Set("hello");
        r.m().globals[4] = -12;
        Script s;
        s.Op(OpOf("ShowValueBox")).Str("Debug").Word(value);
        s.Op(OpOf("Assign")).Word(G(0)).Word(1);
        r.Run(s);
        ASSERT_EQ(r.t.boxes.shown.size(), 1u) << text;
        EXPECT_EQ(r.t.boxes.shown[0].caption, "Debug");
        EXPECT_EQ(r.t.boxes.shown[0].text, text);
        EXPECT_EQ(r.t.boxes.shown[0].flags, win32::MB_OK);
        EXPECT_EQ(r.t.boxes.shown[0].codepage, 932);
        EXPECT_EQ(r.m().globals[0], 1) << "goes on after the caption and the operand";
    }
}

TEST(ControlCommands, ShowValueBoxCutByTheBlockEndShowsOnlyTheErrorBox) {
    TestMachine t;
    // Two of the operand's four bytes are there. The overrun must be noticed before the box is
    // shown, so the one box expected below is the error box.
    t.Load(Script().Op(OpOf("ShowValueBox")).Str("Debug").Bytes({1, 0}));
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    EXPECT_EQ(ShownError(t), 19);
}
