#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// An Operand: a signed 32-bit word. -0x0FFFFFFF..0x0FFFFFFF is an immediate;
// 0x10000000 + i a global, 0x10010000 + i a task and 0x10020000 + i a string
// variable; anything else is invalid.
using Operand = int32_t;

enum OperandKind : uint8_t {
    kInvalid = 0,
    kImmediate = 1,
    kGlobal = 2,
    kTaskVar = 4,
    kStringVar = 8,
};

constexpr int kGlobalCount = 32;
constexpr int kTaskVarCount = 32;
constexpr int kStringCount = 16;
constexpr int kStringCapacity = 1024;  // 1023 bytes of text and the NUL
constexpr int kStringLimit = 1023;

constexpr Operand GlobalOperand(int i) {
    return 0x10000000 + i;
}
constexpr Operand TaskOperand(int i) {
    return 0x10010000 + i;
}
constexpr Operand StringOperand(int i) {
    return 0x10020000 + i;
}

// Inline: every operand of every command is classified, so this is the
// interpreter's hottest test.
inline OperandKind KindOf(Operand op) {
    if (op >= -0x0FFFFFFF && op <= 0x0FFFFFFF) return kImmediate;
    uint32_t code = uint32_t(op) - 0x10000000u;  // the variable code
    if (code < 0x10000u) return kGlobal;
    if (code < 0x20000u) return kTaskVar;
    if (code < 0x30000u) return kStringVar;
    return kInvalid;
}
// The variable index (0..0xFFFF) of a variable operand.
inline uint32_t VariableIndex(Operand op) {
    return uint32_t(op) & 0xFFFF;
}
inline bool KindAllowed(Operand op, uint8_t mask) {
    return (KindOf(op) & mask) != 0;
}

// n >= 0x10000000 gives 0x0FFFFFFF, n <= -0x10000000 gives -0x0FFFFFFF.
inline int32_t Clamp28(int64_t n) {
    if (n >= 0x10000000) return 0x0FFFFFFF;
    if (n <= -0x10000000) return -0x0FFFFFFF;
    return int32_t(n);
}

// atoi as the C library does it: white space, a sign, digits; 0 when none.
// Overflow wraps in 32 bits (the original library's behaviour for long texts).
int32_t Atoi(std::string_view text);
// itoa base 10.
std::string DecimalText(int32_t n);

// A string variable: at most 1023 bytes of text, NUL-terminated.
struct StringVariable {
    std::array<char, kStringCapacity> text{};
    std::string_view View() const;
    void Set(std::string_view s);     // the first 1023 bytes
    void Append(std::string_view s);  // AppendLimited with limit 1023
};

// lstrcmpA of two texts: 0 equal, 1 a greater, 2 a smaller.
int CompareTexts(std::string_view a, std::string_view b);
