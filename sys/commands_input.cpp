#include "sys/sys_commands.h"

// 0x0600 SetEventTrap: the trap remembers this script level (block and depth).
CommandResult SetEventTrap(Machine& m) {
    int32_t target = m.NextValue();
    TaskRecord& t = m.Current();
    t.trapBlock = t.block;
    t.trapOffset = target;
    t.trapDepth = t.depth;
    t.trapCause = 0;
    return kContinue;
}

// 0x0601 ClearEventTrap
CommandResult ClearEventTrap(Machine& m) {
    TaskRecord& t = m.Current();
    t.trapBlock = 255;
    t.trapOffset = -1;
    return kContinue;
}

// 0x0602 GetFrameEvents: the whole word of this frame's input.
CommandResult GetFrameEvents(Machine& m) {
    if (!m.StoreNumber(m.NextOperand(), int32_t(m.frameEvents)))
        return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0603 SetMouse: moves the pointer to a client point.
CommandResult SetMouse(Machine& m) {
    int32_t x = m.NextValue();
    int32_t y = m.NextValue();
    m.SetMousePosition(x, y);
    return kContinue;
}

// 0x0604 GetMouse: -1, -1 before the window exists.
CommandResult GetMouse(Machine& m) {
    Operand x = m.NextOperand(), y = m.NextOperand();
    int16_t mx, my;
    m.MousePosition(mx, my);
    if (!m.StoreNumber(x, mx)) return m.Fail(ErrorCode::VariableSpec);
    if (!m.StoreNumber(y, my)) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0605 SetEventMask: which FrameEvents bits fire the trap.
CommandResult SetEventMask(Machine& m) {
    m.Current().trapMask = m.NextHalf();
    return kContinue;
}

// 0x0606 GetTrapCause
CommandResult GetTrapCause(Machine& m) {
    if (!m.StoreNumber(m.NextOperand(), m.Current().trapCause))
        return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}
