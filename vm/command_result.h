#pragma once
#include <cstdint>

// What a command handler tells the interpreter.
//   0x0000-0x7FFF  advance by this many operand bytes, go on in the same turn
//   0x8000-0xFFFD  bit 15: advance by the low 15 bits, then end the turn
//   0xFFFE         rerun: the same command runs again at the next turn
//   0xFFFF         command error (ErrorCode 0)
using CommandResult = uint16_t;

constexpr CommandResult kYieldBit = 0x8000;
constexpr CommandResult kRerun = 0xFFFE;
constexpr CommandResult kCommandError = 0xFFFF;

constexpr CommandResult Advance(uint32_t n) {
    return CommandResult(n & 0x7FFF);
}
constexpr CommandResult AdvanceYield(uint32_t n) {
    return CommandResult(kYieldBit | (n & 0x7FFF));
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
