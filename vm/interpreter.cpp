#include <new>

#include "vm/command_table.h"
#include "vm/command_trace.h"
#include "vm/machine.h"

namespace {

// Points the operand reader at the command at the task's offset and returns
// its opcode. -1 (and ErrorCode 19) when the task's block is empty or the
// command does not fit in it. The block is looked up again for every command:
// the command before may have moved the task to another block or replaced the
// block in its slot. The opcode comes back in a register, so the dispatch
// does not wait for it to be read back from the machine.
int32_t FetchOpcode(Machine& m, TaskRecord& task) {
    m.commandOffset = task.offset;
    DataBlock* block = m.Block(task.block);
    const uint8_t* data = block ? block->Data() : nullptr;
    if (data == nullptr || !RangeInside(task.offset, 2, block->Size())) {
        m.commandFetched = false;
        m.ReportError(ErrorCode::NullCommandPointer);
        return -1;
    }
    const uint8_t* address = data + task.offset;
    const uint16_t opcode = uint16_t(address[0] | address[1] << 8);
    m.previousOpcode = m.currentOpcode;
    m.currentOpcode = opcode;
    m.commandFetched = true;
    task.offset += 2;
    m.BeginOperands(address + 2, data + block->Size());
    m.memory.ClearRefusal();
    return opcode;
}

static_assert(std::tuple_size_v<decltype(Machine::groups)> == kGroupCount);

// Runs the command `opcode` whose operands the reader points at. `advance`
// becomes its row's advance from the command table (0 where no row is):
// looked up before the handler runs, so the lookup hides behind the call.
CommandResult Dispatch(Machine& m, uint16_t opcode, uint16_t& advance) {
    uint8_t group = uint8_t(opcode >> 8);
    if (group >= m.groups.size()) return kCommandError;
    advance = kRowAdvances[opcode];  // below 0x0A00 with the group
    GroupDispatcher dispatch = m.groups[group];
    if (dispatch == m.handlerGroups[group] && m.handlers) [[likely]] {
        // One indirect call instead of the group's call and its switch.
        CommandHandler handler = m.handlers[opcode];
        return handler ? handler(m) : kCommandError;
    }
    return dispatch ? dispatch(m, uint8_t(opcode)) : kCommandError;
}

// How far a command that succeeded moves its task on: its row's advance, or
// for a row of inline texts the bytes it read from `start`. (Only the pointers
// are compared, so this holds after the command replaced its own block.)
uint32_t AdvanceOf(const Machine& m, uint16_t advance, const uint8_t* start) {
    return advance == kReadAdvance ? uint32_t(m.operandPointer - start) & 0x7FFF : advance;
}

// A debugger's look before the task's next command: true when it stops here.
bool ShouldStop(Machine& m, const TaskRecord& task) {
    DebugStops& d = m.debugStops;
    StopReason reason = StopReason::None;
    int hit = 0;
    for (const CodeBreakpoint& b : d.breakpoints) {
        if (b.offset != task.offset) continue;
        bool here = b.slot >= 0 ? b.slot == task.block
                                : task.block < kBlockSlotCount && b.entry >= 0 &&
                                      m.blockOrigins[task.block].entry == b.entry &&
                                      m.blockOrigins[task.block].archive == b.archive;
        if (here) {
            reason = StopReason::Breakpoint;
            hit = b.id;
            break;
        }
    }
    if (reason == StopReason::None && d.step != StepKind::None && d.stepTask == m.currentIndex) {
        bool done = d.step == StepKind::In ||
                    (d.step == StepKind::Over && task.depth <= d.stepDepth) ||
                    (d.step == StepKind::Out && task.depth < d.stepDepth);
        if (done) reason = StopReason::Step;
    }
    if (reason == StopReason::None && d.pause) reason = StopReason::Pause;
    if (reason == StopReason::None) return false;
    d.reason = reason;
    d.hitBreakpoint = hit;
    d.stoppedTask = m.currentIndex;
    d.pause = false;
    d.step = StepKind::None;
    d.stepTask = -1;
    d.holdMask = 0;
    d.Rearm();
    return true;
}

}  // namespace

void Interpret(Machine& m) {
    TaskRecord& task = m.Current();
    DebugStops& debug = m.debugStops;
    // Asked once a turn: the hot loop below stays free of the virtual call.
    const bool tracing = m.platform.diagnostics->Tracing();
    uint16_t count = 0;
    if (debug.resuming) {
        // The command a debugger stopped at runs now, without a second look,
        // and the turn goes on counting where it was.
        count = debug.turnCommands;
    }
    for (;;) {
        // Only a debugger arms the look, so a plain run pays this one test.
        // (A resumed turn's flag outlives its first command only while
        // unarmed, and RunTurns clears it after the turn.)
        if (debug.armed) [[unlikely]] {
            if (!debug.resuming && ShouldStop(m, task)) {
                debug.turnCommands = count;
                return;
            }
            debug.resuming = false;
        }
        const int32_t fetched = FetchOpcode(m, task);
        if (fetched < 0) return;
        const uint16_t opcode = uint16_t(fetched);
        m.ranCommand = true;
        if (tracing) [[unlikely]]
            m.platform.diagnostics->Trace(DescribeCurrentCommand(m));
        const uint8_t* start = m.operandPointer;
        uint16_t advance = 0;
        CommandResult result = kContinue;
        try {
            result = Dispatch(m, opcode, advance);
        } catch (const std::bad_alloc&) {
            // Memory the system refused within the game's budget: the
            // command fails as an allocation that fails, never the process.
            m.memory.RefuseSystem();
            m.ReportError(ErrorCode::BufferMissing);
            return;
        }
        if (++count == 0) {
            // 65536 commands without a yield: the script hogs the machine.
            m.ReportError(ErrorCode::TaskHogging);
        } else if (result == kCommandError) {
            m.ReportError(ErrorCode::Command);
        } else if (m.operandOverrun && m.errorFlag == 0) {
            // The command's operands ran past the end of its block.
            m.ReportError(ErrorCode::NullCommandPointer);
        }
        if (m.errorFlag != 0) return;
        if (result == kRerun) {
            task.offset -= 2;
            return;
        }
        task.offset += AdvanceOf(m, advance, start);
        if (result == kYield) return;
    }
}

CommandStep StepCommand(Machine& m, uint16_t opcode) {
    const uint8_t* start = m.operandPointer;
    m.currentOpcode = opcode;
    uint16_t advance = 0;
    CommandResult result = Dispatch(m, opcode, advance);
    switch (result) {
        case kContinue:
            return Advance(AdvanceOf(m, advance, start));
        case kYield:
            return AdvanceYield(AdvanceOf(m, advance, start));
        case kRerun:
            return kRerunStep;
        case kCommandError:
            break;
    }
    return kErrorStep;
}
