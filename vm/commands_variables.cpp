// Group 1: assignment, arithmetic, bit operations and the value stack.
// Texts are in commands_string_variables.cpp, table and block access in
// commands_block_access.cpp.
#include "vm/vm_commands.h"

namespace {

// AddOperand: numbers add (clamped), texts append. False when dst is not a
// variable or src is invalid; nothing changes then.
bool AddOperand(Machine& m, Operand dst, Operand src) {
    if (KindOf(src) == kInvalid) return false;
    if (int32_t* v = m.NumberVariable(dst)) {
        *v = Clamp28(int64_t(*v) + m.ReadValue(src));
        return true;
    }
    if (StringVariable* s = m.StringVar(dst)) {
        if (StringVariable* from = m.StringVar(src))
            s->Append(from->View());  // onto itself: the text doubles
        else
            s->Append(DecimalText(m.ReadValue(src)));
        return true;
    }
    return false;
}

// Stores a computed number; ErrorCode 4 when dst is not a variable.
CommandResult StoreOrFail(Machine& m, Operand dst, int32_t n) {
    if (!m.StoreNumber(dst, n)) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// The bit operations share one store: bits 28-30 cannot be kept, and a result
// below -0x0FFFFFFF is no number operand, so the variable keeps its old value.
template <typename Op>
CommandResult BitOperation(Machine& m, Op op) {
    Operand v = m.NextOperand();
    int32_t n = m.NextValue();
    if (n < 0) return m.Fail(ErrorCode::Parameter);
    int32_t* var = m.NumberVariable(v);
    if (var == nullptr) return m.Fail(ErrorCode::VariableSpec);
    int32_t r = int32_t(op(uint32_t(*var), n));
    if (r >= 0x10000000) r &= 0x0FFFFFFF;
    m.StoreNumber(v, r);
    return kContinue;
}

}  // namespace

// 0x0100 Assign
CommandResult Assign(Machine& m) {
    Operand dst = m.NextOperand();
    Operand src = m.NextOperand();
    if (!m.StoreOperand(dst, src)) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0101 AssignSum: both steps run, so a script with two faults sees two boxes.
CommandResult AssignSum(Machine& m) {
    Operand dst = m.NextOperand();
    Operand a = m.NextOperand();
    Operand b = m.NextOperand();
    if (!m.StoreOperand(dst, a)) m.ReportError(ErrorCode::VariableSpec);
    if (!AddOperand(m, dst, b)) m.ReportError(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0102 AssignDifference
CommandResult AssignDifference(Machine& m) {
    Operand dst = m.NextOperand();
    int32_t a = m.NextValue();
    int32_t b = m.NextValue();
    return StoreOrFail(m, dst, Clamp28(int64_t(a) - b));
}

// 0x0103 MultiplyBy: the product wraps in 32 bits before the clamp, as it always did.
CommandResult MultiplyBy(Machine& m) {
    Operand dst = m.NextOperand();
    int32_t f = m.NextValue();
    int32_t product = int32_t(uint32_t(m.ReadValue(dst)) * uint32_t(f));
    return StoreOrFail(m, dst, Clamp28(product));
}

// 0x0104 DivideBy: by 0 gives 0; the quotient is taken in 64 bits so that
// INT32_MIN / -1 clamps instead of trapping.
CommandResult DivideBy(Machine& m) {
    Operand dst = m.NextOperand();
    int32_t d = m.NextValue();
    int32_t n = d == 0 ? 0 : Clamp28(int64_t(m.ReadValue(dst)) / d);
    return StoreOrFail(m, dst, n);
}

// 0x0105 ModuloBy: the remainder has the sign of dst.
CommandResult ModuloBy(Machine& m) {
    Operand dst = m.NextOperand();
    int32_t d = m.NextValue();
    int32_t n = d == 0 ? 0 : Clamp28(int64_t(m.ReadValue(dst)) % d);
    return StoreOrFail(m, dst, n);
}

// 0x0106 AddTo
CommandResult AddTo(Machine& m) {
    Operand dst = m.NextOperand();
    Operand src = m.NextOperand();
    if (!AddOperand(m, dst, src)) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0107 SubtractFrom
CommandResult SubtractFrom(Machine& m) {
    Operand dst = m.NextOperand();
    int32_t d = m.NextValue();
    return StoreOrFail(m, dst, Clamp28(int64_t(m.ReadValue(dst)) - d));
}

// 0x0110 AssignRandom
CommandResult AssignRandom(Machine& m) {
    Operand dst = m.NextOperand();
    uint32_t n = uint32_t(m.NextValue());
    return StoreOrFail(m, dst, int32_t(NextRandom(m, n)));
}

// 0x0111 GetSciVersion
CommandResult GetSciVersion(Machine& m) {
    Operand dst = m.NextOperand();
    return StoreOrFail(m, dst, kSciVersion);
}

// 0x0140-0x0146: bit operations on a global or task variable.
CommandResult SetBit(Machine& m) {
    return BitOperation(m, [](uint32_t v, int32_t n) { return v | (1u << (n & 31)); });
}
CommandResult ClearBit(Machine& m) {
    return BitOperation(m, [](uint32_t v, int32_t n) { return v & ~(1u << (n & 31)); });
}
CommandResult ShiftRight(Machine& m) {
    // Arithmetic: the sign bit is copied in.
    return BitOperation(m, [](uint32_t v, int32_t n) { return uint32_t(int32_t(v) >> (n & 31)); });
}
CommandResult ShiftLeft(Machine& m) {
    return BitOperation(m, [](uint32_t v, int32_t n) { return v << (n & 31); });
}
CommandResult AndWith(Machine& m) {
    return BitOperation(m, [](uint32_t v, int32_t n) { return v & uint32_t(n); });
}
CommandResult OrWith(Machine& m) {
    return BitOperation(m, [](uint32_t v, int32_t n) { return v | uint32_t(n); });
}
CommandResult XorWith(Machine& m) {
    return BitOperation(m, [](uint32_t v, int32_t n) { return v ^ uint32_t(n); });
}

// 0x0147 TestBit: a destination that is no variable is ignored.
CommandResult TestBit(Machine& m) {
    Operand v = m.NextOperand();
    int32_t n = m.NextValue();
    Operand dst = m.NextOperand();
    if (n < 0) return m.Fail(ErrorCode::Parameter);
    int32_t* var = m.NumberVariable(v);
    if (var == nullptr) return m.Fail(ErrorCode::VariableSpec);
    m.StoreNumber(dst, (uint32_t(*var) >> (n & 31)) & 1);
    return kContinue;
}

// 0x0170 PushValue
CommandResult PushValue(Machine& m) {
    Operand v = m.NextOperand();
    TaskRecord& t = m.Current();
    if (t.valueCount >= kValueStackSize) return m.Fail(ErrorCode::StackOverflow);
    int32_t* var = m.NumberVariable(v);
    if (var == nullptr) return m.Fail(ErrorCode::VariableSpec);
    t.valueStack[t.valueCount++] = *var;
    return kContinue;
}

// 0x0171 PopValue: an operand that is no number variable takes nothing off.
CommandResult PopValue(Machine& m) {
    Operand v = m.NextOperand();
    TaskRecord& t = m.Current();
    if (t.valueCount == 0) return m.Fail(ErrorCode::StackUnderflow);
    if (t.valueCount > kValueStackSize) t.valueCount = kValueStackSize;
    if (m.NumberVariable(v) == nullptr) return kContinue;
    --t.valueCount;
    m.StoreNumber(v, t.valueStack[t.valueCount]);
    return kContinue;
}
