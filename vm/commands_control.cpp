// Group 0: control flow. Jumps, calls, loops, waits and the other tasks.
#include <string>

#include "platform/win32_ids.h"
#include "vm/vm_commands.h"

// The random generator all tasks share; start-up seeds it with the clock.
uint32_t NextRandom(Machine& m, uint32_t n) {
    n &= 0xFFFF;
    m.randomState = m.randomState * 1103515245u + 12345u;
    uint32_t r = m.randomState & 0xFFFF;
    return n != 0 ? (r * n) >> 16 : r;
}

namespace {

// Pushes a frame that returns to `returnOffset` in the task's current block.
// False (and ErrorCode 1) when all eight frames are in use.
bool PushFrame(Machine& m, TaskRecord& t, uint32_t returnOffset) {
    if (t.depth >= kStackDepth) {
        m.ReportError(ErrorCode::StackOverflow);
        return false;
    }
    t.savedBlock[t.depth] = t.block;
    t.savedOffset[t.depth] = returnOffset;
    ++t.depth;
    return true;
}

// The conditional jumps: `wanted` is the CompareOperands result that jumps
// (-1 for "anything but equal").
CommandResult JumpIfCompare(Machine& m, int wanted) {
    Operand a = m.NextOperand();
    Operand b = m.NextOperand();
    int32_t target = m.NextValue();
    int c = m.CompareOperands(a, b);
    bool jump = wanted < 0 ? c != 0 : c == wanted;
    m.Current().offset = jump ? uint32_t(target) : m.PastOperands();
    return kContinue;
}

}  // namespace

// 0x0000 EndAllTasks: the frame ends and RunFrame finds no task left.
CommandResult EndAllTasks(Machine& m) {
    m.activeMask = 0;
    return kYield;
}

// 0x0001 EndTask
CommandResult EndTask(Machine& m) {
    m.activeMask &= ~m.currentBit;
    return kYield;
}

// 0x0002 Wait: only the low 16 bits count, so a wait never outlasts 65.5 s.
CommandResult Wait(Machine& m) {
    uint32_t ms = uint32_t(m.NextValue()) & 0xFFFF;
    TaskRecord& t = m.Current();
    t.state = kTimedWait;
    t.waitTime = m.NowMs() + ms;
    return kYield;
}

// 0x0004 CheckVersion
CommandResult CheckVersion(Machine& m) {
    uint32_t version = uint32_t(m.NextValue());
    if ((version & 0xFFFF) != kSciVersion) return m.Fail(ErrorCode::SciVersion);
    return kContinue;
}

// 0x0005 Yield
CommandResult Yield(Machine&) {
    return kYield;
}

// 0x0010 Jump: the target is checked when the next command is fetched.
CommandResult Jump(Machine& m) {
    m.Current().offset = uint32_t(m.NextValue());
    return kContinue;
}

// 0x0012 JumpRandom: jumps with probability percent/99.
CommandResult JumpRandom(Machine& m) {
    int32_t percent = m.NextValue();
    int32_t target = m.NextValue();
    bool jump = int32_t(NextRandom(m, 99)) < percent;
    m.Current().offset = jump ? uint32_t(target) : m.PastOperands();
    return kContinue;
}

// 0x0020 Call
CommandResult Call(Machine& m) {
    int32_t target = m.NextValue();
    TaskRecord& t = m.Current();
    if (!PushFrame(m, t, m.PastOperands())) return kContinue;
    t.offset = uint32_t(target);
    return kContinue;
}

// 0x0022 CallTable: the entries are 4 bytes wide but 2 bytes apart, as the
// original tables were laid out; each read is checked against the block.
CommandResult CallTable(Machine& m) {
    int32_t index = m.NextValue();
    uint32_t table = m.NextWord();
    TaskRecord& t = m.Current();
    if (t.depth >= kStackDepth) return m.Fail(ErrorCode::StackOverflow);
    uint32_t at = (2 * uint32_t(index) + (table & 0xFFFF)) & 0xFFFF;
    DataBlock* block = m.Block(t.block);
    const uint8_t* data = block ? block->Data() : nullptr;
    if (data == nullptr) return m.Fail(ErrorCode::BufferMissing);
    if (!RangeInside(at, 4, block->Size())) return m.Fail(ErrorCode::Parameter);
    uint32_t target = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                      uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
    PushFrame(m, t, m.PastOperands());
    t.offset = target;
    return kContinue;
}

// 0x002F Return: takes the top frame, whichever command pushed it.
CommandResult Return(Machine& m) {
    TaskRecord& t = m.Current();
    if (t.depth == 0) return m.Fail(ErrorCode::StackUnderflow);
    --t.depth;
    t.block = t.savedBlock[t.depth];
    t.offset = t.savedOffset[t.depth];
    return kContinue;
}

// 0x0030 LoopStart: counts are 16 bits; 0 (and 65536) would never end.
CommandResult LoopStart(Machine& m) {
    uint32_t count = uint32_t(m.NextValue());
    TaskRecord& t = m.Current();
    if (t.depth >= kStackDepth) return m.Fail(ErrorCode::StackOverflow);
    if ((count & 0xFFFF) == 0) return m.Fail(ErrorCode::Parameter);
    t.loopCount[t.depth] = uint16_t(count);
    PushFrame(m, t, m.PastOperands());
    return kContinue;
}

// 0x0031 LoopEnd
CommandResult LoopEnd(Machine& m) {
    TaskRecord& t = m.Current();
    if (t.depth == 0) return m.Fail(ErrorCode::StackUnderflow);
    uint8_t top = uint8_t(t.depth - 1);
    if (--t.loopCount[top] != 0) {
        t.block = t.savedBlock[top];
        t.offset = t.savedOffset[top];
    } else {
        t.depth = top;  // on past the command, which has no operands
    }
    return kContinue;
}

// 0x0040 StartTaskAt: task 255 takes the lowest free index, block 255 the
// current task's block.
CommandResult StartTaskAt(Machine& m) {
    uint8_t index = m.NextByte();
    uint8_t block = m.NextByte();
    uint16_t offset = m.NextHalf();
    if (m.activeMask == 0xFFFFFFFFu) return m.Fail(ErrorCode::TaskOverflow);
    if (index == 255) {
        index = 0;
        while (m.activeMask & (1u << index)) ++index;
    } else if (index >= kTaskCount) {
        return m.Fail(ErrorCode::Parameter);  // there are only 32 tasks
    } else if (m.activeMask & (1u << index)) {
        return m.Fail(ErrorCode::TaskInUse);
    }
    if (block == 255) block = m.Current().block;
    if (m.BlockData(block) == nullptr) return m.Fail(ErrorCode::BufferMissing);
    StartTask(m, index, block, offset);
    return kContinue;
}

// 0x0041 SetTaskPosition: the task keeps its state and trap; a waiting task
// runs from the new place once its wait ends.
CommandResult SetTaskPosition(Machine& m) {
    uint8_t index = m.NextByte();
    uint8_t block = m.NextByte();
    int32_t offset = m.NextValue();
    if (index >= kTaskCount || (m.activeMask & (1u << index)) == 0)
        return m.Fail(ErrorCode::TaskNotActive);
    TaskRecord& t = m.tasks[index];
    t.offset = uint32_t(offset);
    t.depth = 0;
    if (block != 255) t.block = block;
    // On the current task the row's advance is added to the new offset;
    // scripts that move themselves account for it.
    return kContinue;
}

// 0x0042 WaitTaskEnd: polls once per turn.
CommandResult WaitTaskEnd(Machine& m) {
    uint8_t index = m.NextByte();
    bool waiting = index == 255 ? (m.activeMask & ~m.currentBit) != 0
                                : index < kTaskCount && (m.activeMask & (1u << index)) != 0;
    return waiting ? kRerun : kContinue;
}

// 0x0043 EndOtherTask: no yield, even when the task ends itself.
CommandResult EndOtherTask(Machine& m) {
    uint8_t index = m.NextByte();
    if (index < kTaskCount) m.activeMask &= ~(1u << index);
    return kContinue;
}

// 0x0050 JumpBlock
CommandResult JumpBlock(Machine& m) {
    uint8_t block = m.NextByte();
    int32_t offset = m.NextValue();
    TaskRecord& t = m.Current();
    t.block = block;
    if (m.BlockData(block) == nullptr) return m.Fail(ErrorCode::BufferMissing);
    t.offset = uint32_t(offset);
    return kContinue;
}

// 0x0051 CallBlock
CommandResult CallBlock(Machine& m) {
    uint8_t block = m.NextByte();
    int32_t offset = m.NextValue();
    TaskRecord& t = m.Current();
    if (!PushFrame(m, t, m.PastOperands())) return kContinue;
    t.block = block;
    t.offset = uint32_t(offset);
    if (m.BlockData(block) == nullptr) return m.Fail(ErrorCode::BufferMissing);
    return kContinue;
}

// 0x0080-0x0083: conditional jumps on CompareOperands.
CommandResult JumpIfEqual(Machine& m) {
    return JumpIfCompare(m, 0);
}
CommandResult JumpIfNotEqual(Machine& m) {
    return JumpIfCompare(m, -1);
}
CommandResult JumpIfGreater(Machine& m) {
    return JumpIfCompare(m, 1);
}
CommandResult JumpIfLess(Machine& m) {
    return JumpIfCompare(m, 2);
}

// 0x00FF ShowValueBox: the scripts' debugging box; the frame waits for it.
CommandResult ShowValueBox(Machine& m) {
    std::string_view caption = m.NextInlineString();
    Operand value = m.NextOperand();
    if (m.operandOverrun)
        return kContinue;  // a cut command shows no box; the interpreter refuses it
    std::string text;
    if (StringVariable* s = m.StringVar(value))
        text = std::string(s->View());
    else
        text = DecimalText(m.ReadValue(value));
    m.Say("the game shows a value box (task " + std::to_string(m.currentIndex) + ", " +
          m.DescribeBlock(m.Current().block) + " at offset " + std::to_string(m.commandOffset) +
          "): \"" + std::string(caption) + "\": " + text);
    m.ShowBox(caption, text, win32::MB_OK, m.platform.codepage);
    return kContinue;
}
