#include "vm/machine.h"

namespace {

// Points the operand reader at the command at the task's offset. False (and
// ErrorCode 19) when the task's block is empty or the command does not fit in it.
bool FetchOpcode(Machine& m, TaskRecord& task) {
    DataBlock* block = m.Block(task.block);
    const uint8_t* data = block ? block->Data() : nullptr;
    if (data == nullptr || !RangeInside(task.offset, 2, block->Size())) {
        m.ReportError(ErrorCode::NullCommandPointer);
        return false;
    }
    const uint8_t* address = data + task.offset;
    m.previousOpcode = m.currentOpcode;
    m.currentOpcode = uint16_t(address[0] | address[1] << 8);
    task.offset += 2;
    m.operandPointer = address + 2;
    m.operandEnd = data + block->Size();
    m.operandOverrun = false;
    return true;
}

}  // namespace

CommandResult Interpret(Machine& m) {
    TaskRecord& task = m.Current();
    uint16_t count = 0;
    for (;;) {
        if (!FetchOpcode(m, task)) return 0;
        uint8_t group = uint8_t(m.currentOpcode >> 8);
        GroupDispatcher dispatch = group < m.groups.size() ? m.groups[group] : nullptr;
        CommandResult result = dispatch ? dispatch(m, uint8_t(m.currentOpcode)) : kCommandError;
        m.ranCommand = true;
        if (++count == 0) {
            m.ReportError(ErrorCode::TaskHogging);
            result = 0;
        } else if (result == kCommandError) {
            m.ReportError(ErrorCode::Command);
            result = 0;
        } else if (m.operandOverrun && m.errorFlag == 0) {
            // The command's operands ran past the end of its block.
            m.ReportError(ErrorCode::NullCommandPointer);
        }
        if (m.errorFlag != 0) return result;
        if (result == kRerun)
            task.offset -= 2;
        else
            task.offset += result & 0x7FFF;
        if (result & kYieldBit) return result;
    }
}
