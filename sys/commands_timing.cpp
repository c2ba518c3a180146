// Group 9, the other half: the full-screen switch, local date and time, and
// the per-task stopwatch.
#include "gfx/display.h"
#include "platform/clock.h"
#include "sys/sys_commands.h"

namespace {

// The three stores of GetDate and GetTime: all are attempted, then one failure
// is ErrorCode 4.
CommandResult StoreThree(Machine& m, int a, int b, int c) {
    Operand first = m.NextOperand();
    Operand second = m.NextOperand();
    Operand third = m.NextOperand();
    bool ok = m.StoreNumber(first, a);
    ok = m.StoreNumber(second, b) && ok;
    ok = m.StoreNumber(third, c) && ok;
    if (!ok) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

}  // namespace

// 0x0982: with no display the game is windowed.
CommandResult GetFullScreen(Machine& m) {
    Operand target = m.NextOperand();
    bool full = IsFullScreen(m);
    m.StoreNumber(target, full ? 1 : 0);
    return kContinue;
}

// 0x0983: the switch's result is not reported to the script.
CommandResult ChangeFullScreen(Machine& m) {
    bool full = m.NextValue() != 0;
    SetFullScreen(m, full);
    return kYield;
}

// 0x0984
CommandResult CenterWindow(Machine& m) {
    RecenterWindow(m);
    return kYield;
}

// 0x09B0
CommandResult GetDate(Machine& m) {
    LocalTime t = m.LocalNow();
    return StoreThree(m, t.year, t.month, t.day);
}

// 0x09B5
CommandResult GetTime(Machine& m) {
    LocalTime t = m.LocalNow();
    return StoreThree(m, t.hour, t.minute, t.second);
}

// 0x09B6: does not end the turn.
CommandResult StartStopwatch(Machine& m) {
    m.Current().stopwatchStart = m.NowMs();
    return kContinue;
}

// 0x09B7: the milliseconds since the task's StartStopwatch, across the clock's
// wrap. A stopwatch left running for more than three days would leave the
// immediate range and be stored as a variable reference; it stops at the top.
CommandResult ReadStopwatch(Machine& m) {
    Operand target = m.NextOperand();
    uint32_t elapsed = m.NowMs() - m.Current().stopwatchStart;
    if (!m.StoreNumber(target, Clamp28(int64_t(elapsed)))) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x09B8: reruns once per frame until ms have passed; the comparison is signed,
// so a negative ms never waits.
CommandResult WaitStopwatch(Machine& m) {
    int32_t ms = m.NextValue();
    int32_t elapsed = int32_t(m.NowMs() - m.Current().stopwatchStart);
    if (elapsed < ms) return kRerun;
    return kContinue;
}
