#pragma once
#include <cstdint>

// What a command handler tells the interpreter: only what happened. Where
// the task goes on is the command table's: a row goes on past its operands
// (their size from the table, or the bytes a STR, TEXT or MARK row read)
// unless its flow sets its own place (vm/commands/README.md).
// A scoped enum, so a result is never mistaken for the dispatcher's step below.
enum class CommandResult : uint8_t { Continue, Yield, Rerun, Error };
// done: the task goes on in the same turn
inline constexpr CommandResult kContinue = CommandResult::Continue;
// done: the task's turn ends here
inline constexpr CommandResult kYield = CommandResult::Yield;
// not done: the same command runs again at the next turn
inline constexpr CommandResult kRerun = CommandResult::Rerun;
// failed: ErrorCode 0 (Machine::Fail reports its own code and continues; the
// reported error stops the task)
inline constexpr CommandResult kCommandError = CommandResult::Error;

// The step the interpreter takes for a command (StepCommand): the handler's
// result with its row's advance, in one word as the tests compare them.
//   0x0000-0x7FFF  advance by this many operand bytes, go on in the same turn
//   0x8000-0xFFFD  bit 15: advance by the low 15 bits, then end the turn
//   0xFFFE         rerun: the same command runs again at the next turn
//   0xFFFF         command error (ErrorCode 0)
using CommandStep = uint16_t;

constexpr CommandStep kYieldBit = 0x8000;
constexpr CommandStep kRerunStep = 0xFFFE;
constexpr CommandStep kErrorStep = 0xFFFF;

constexpr CommandStep Advance(uint32_t n) {
    return CommandStep(n & 0x7FFF);
}
constexpr CommandStep AdvanceYield(uint32_t n) {
    return CommandStep(kYieldBit | (n & 0x7FFF));
}

// The script-system errors; the value indexes texts::kErrorMessages.
enum class ErrorCode : uint8_t {
    Command = 0,
    StackOverflow = 1,
    StackUnderflow = 2,
    TaskOverflow = 3,
    VariableSpec = 4,
    Parameter = 5,
    File = 6,
    MenuUndefined = 7,
    BufferMissing = 8,
    WindowOpenTwice = 9,
    WindowNotOpen = 10,
    SciVersion = 11,
    Memory = 12,
    TaskNotActive = 13,
    TaskHogging = 14,
    SpriteRegistered = 15,
    BufferOver = 16,
    BadBitmapOrCoords = 17,
    TaskInUse = 18,
    NullCommandPointer = 19,
};
