/*
 * Checks the interpreter's own loop: how a task's offset moves, how many commands one turn may
 * run, and what happens when a command cannot be fetched, read or recognised. An error ends the
 * run for all tasks: the active mask becomes 0, errorFlag becomes 2 and RunTurnsFrame returns
 * false. The box that reports it is built from the task, the current and previous opcodes and the
 * offset, state which the machine keeps across tasks and frames.
 */
#include <gtest/gtest.h>

#include "platform/win32_ids.h"
#include "tests/unit/vm/vm_test_helpers.h"

TEST(Interpreter, YieldOnlyCommandAdvancesTwoBytesPerFrame) {
    TestMachine t;
    Script s;
    for (int i = 0; i < 4; ++i) s.Op(OpOf("Yield"));
    t.Load(s);
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        EXPECT_EQ(t.m->tasks[0].offset, 2 * frame) << "frame " << frame;
    }
}

// A command that asks to be run again ends the turn with the offset unchanged. The limit counts
// the commands of one turn, so 70000 frames, more than the 65536 that would be an error in one
// turn, must pass without one.
TEST(Interpreter, RerunKeepsTheTaskOnItsCommandWithoutCountingTowardsTheLimit) {
    TestMachine t;
    Script s;
    s.Op(OpOf("WaitTaskEnd")).Word(1);  // task 1 stays active: rerun forever
    s.Op(OpOf("EndAllTasks"));
    t.Load(s);
    Script other;
    // Task 1 alternates between Yield and Jump, two short commands per turn, so it stays active
    // and below the limit.
    other.Op(OpOf("Yield")).Op(OpOf("Jump")).Word(0);
    t.Load(other, 1, 1);
    for (int frame = 0; frame < 70000; ++frame) ASSERT_TRUE(RunTurnsFrame(*t.m)) << frame;
    EXPECT_EQ(t.m->tasks[0].offset, 0u);
    EXPECT_EQ(t.m->errorFlag, 0);
}

TEST(Interpreter, OneTurnOf65536CommandsGivesErrorCode14) {
    TestMachine t;
    Script s;
    s.Op(OpOf("Jump")).Word(0);  // loops without ever yielding
    t.Load(s);
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    EXPECT_EQ(ShownError(t), 14);
    EXPECT_EQ(t.m->errorFlag, 2);
    // The error stops all tasks, not just the one that looped.
    EXPECT_EQ(t.m->activeMask, 0u);
}

// The other side of the limit: one command fewer than in the test before must pass. GetSciVersion
// serves as a filler that does not end the turn.
TEST(Interpreter, A65535CommandTurnIsAllowed) {
    TestMachine t;
    Script s;
    // LoopStart, 32766 iterations of two commands, one more command and the
    // yield: 65535 commands in one turn.
    s.Op(OpOf("LoopStart")).Word(32766);
    s.Op(OpOf("GetSciVersion")).Word(G(0));
    s.Op(OpOf("LoopEnd"));
    s.Op(OpOf("GetSciVersion")).Word(G(0));
    s.Op(OpOf("Yield"));
    t.Load(s);
    EXPECT_TRUE(RunTurnsFrame(*t.m));
    EXPECT_EQ(t.boxes.shown.size(), 0u);
}

TEST(Interpreter, UnknownOpcodesGiveErrorCode0) {
    for (uint16_t opcode : {0x0A00, 0xFF05, 0x0003, 0x0108, 0x0172, 0x01FF}) {
        TestMachine t;
        Script s;
        s.Op(opcode).Op(OpOf("EndAllTasks"));
        t.Load(s);
        EXPECT_FALSE(RunTurnsFrame(*t.m)) << std::hex << opcode;
        // 0 is an error code of its own here. A run without an error box gives an empty optional,
        // which does not equal 0.
        EXPECT_EQ(ShownError(t), 0) << std::hex << opcode;
    }
}

// The box describes a task and its command, and before the first turn there is none to describe.
// The rest of the error handling must still happen.
TEST(Interpreter, ErrorBeforeAnyTurnShowsNoBoxButStopsEverything) {
    TestMachine t;
    t.Load(Script().Op(OpOf("Yield")));
    t.m->ReportError(ErrorCode::File);
    EXPECT_TRUE(t.boxes.shown.empty());
    EXPECT_EQ(t.m->activeMask, 0u);
    EXPECT_EQ(t.m->errorFlag, 2);
    EXPECT_FALSE(RunTurnsFrame(*t.m));
}

TEST(Interpreter, ErrorTextNamesTaskCommandOffsetAndPreviousCommand) {
    TestMachine t;
    Script s;
    while (s.Here() < 0x1a2 - 10) s.Op(OpOf("Yield"));
    s.Op(OpOf("Assign")).Word(G(0)).Word(1);  // 0x0100 at 0x198
    s.Op(0x0160).Word(0).Word(5).Word(0);     // ReadTableEntry at 0x1a2 into an immediate
    ASSERT_EQ(s.Here(), 0x1a2u + 14);
    t.Load(s, 0, 3);
    // Starts right at the Assign and passes over the yields, which are there to bring the failing
    // command to 0x1a2.
    t.m->tasks[3].offset = 0x198;
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    const auto& box = t.boxes.shown[0];
    EXPECT_EQ(box.caption, "SCI System Data Error");
    EXPECT_EQ(box.flags, win32::MB_ICONERROR);
    EXPECT_EQ(box.codepage, 932);
    // The offset shown is 0x1a4, two more than the command's address, because the opcode has
    // already been read when the command fails. $100 is the Assign that ran before it.
    EXPECT_EQ(box.text, std::string("Task:3\nCommand:$160\nOffset:$1a4\nOldCmd:$100\n") +
                            texts::kErrorMessages[4]);
}

TEST(Interpreter, ErrorTextIsCutAt79Bytes) {
    TestMachine t;
    t.m->globals[0] = int32_t(0xfffffff0u);
    t.Load(Script().Op(OpOf("Jump")).Word(G(0)), 0, 31);
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    std::string expected = std::string("Task:31\nCommand:$10\nOffset:$fffffff0\nOldCmd:$0\n") +
                           texts::kErrorMessages[19];
    // The four lines in front take 8 + 12 + 17 + 10 = 47 bytes, which leaves 32 for the message.
    // The offset shown is the jump target itself, as no opcode could be read there.
    ASSERT_GT(expected.size(), 79u);
    EXPECT_EQ(t.boxes.shown[0].text, expected.substr(0, 79));
}

// Two checks lead to the same code: a full two-byte opcode must fit at the task's offset, and the
// operands or text read after it must end inside the block. Offset 5 in a 6-byte block fails the
// first, the cut Assign the second.
TEST(Interpreter, CommandAddressOutsideTheBlockGivesErrorCode19) {
    struct Row {
        const char* what;
        Script script;
    };
    Script jumpPast;
    jumpPast.Op(OpOf("Jump")).Word(6);  // exactly the block's end
    Script jumpFar;
    jumpFar.Op(OpOf("Jump")).Word(-2);
    Script oneByteLeft;
    oneByteLeft.Op(OpOf("Jump")).Word(5);  // only one byte of an opcode left
    Script cutOperands;
    cutOperands.Op(OpOf("Assign")).Word(G(0));  // the second operand is missing
    Script cutText;
    cutText.Op(OpOf("AssignText")).Word(S(0)).Bytes({'a', 'b'});  // no NUL before the end
    Script runOff;
    runOff.Op(OpOf("GetSciVersion")).Word(G(0));  // falls off the end
    for (auto& [what, script] : std::initializer_list<Row>{{"jump to the end", jumpPast},
                                                           {"jump backwards out", jumpFar},
                                                           {"half an opcode", oneByteLeft},
                                                           {"operands cut", cutOperands},
                                                           {"text cut", cutText},
                                                           {"run off the end", runOff}}) {
        TestMachine t;
        t.Load(script);
        EXPECT_FALSE(RunTurnsFrame(*t.m)) << what;
        EXPECT_EQ(ShownError(t), 19) << what;
    }
}

TEST(Interpreter, EmptyBlockGivesErrorCode19) {
    TestMachine t;
    // No block is loaded, and StartTask accepts that; the error comes with the first fetch. The
    // script command StartTaskAt refuses an empty block itself, with code 8.
    StartTask(*t.m, 0, 4, 0);
    EXPECT_FALSE(RunTurnsFrame(*t.m));
    EXPECT_EQ(ShownError(t), 19);
}

TEST(Interpreter, PreviousOpcodeFollowsWhicheverTaskRan) {
    TestMachine t;
    t.Load(Script().Op(OpOf("Wait")).Word(1000), 0, 0);
    t.Load(Script().Op(OpOf("Yield")).Op(0x0A00), 1, 1);
    RunTurnsFrame(*t.m);
    // Task 1 ran last, yet the previous opcode is task 0's Wait: the pair belongs to the machine
    // and not to a task.
    EXPECT_EQ(t.m->currentOpcode, OpOf("Yield"));
    EXPECT_EQ(t.m->previousOpcode, OpOf("Wait"));
    RunTurnsFrame(*t.m);
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    // Task 0 is still waiting in the second frame and runs no command, so the Yield of the frame
    // before is the previous one.
    EXPECT_NE(t.boxes.shown[0].text.find("OldCmd:$5\n"), std::string::npos)
        << t.boxes.shown[0].text;
}
