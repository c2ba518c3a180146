// Group 1: the text commands on string variables, and the local date and time.
#include <cstdio>
#include <string>

#include "vm/engine_texts.h"
#include "vm/vm_commands.h"

namespace {

// Formats into a string variable; the engine's formats fit easily in 64 bytes
// (a year of more than four digits is cut rather than overrun).
template <typename... Args>
void SetFormatted(StringVariable& s, const char* format, Args... args) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, args...);
    s.Set(buffer);
}

// The clock texts share their operands: the string to set, then a style
// (0 the plain digits, anything else the Japanese wording).
template <typename Format>
CommandResult SetClockText(Machine& m, Format format) {
    StringVariable* s = m.StringVar(m.NextOperand());
    int32_t style = m.NextValue();
    if (s == nullptr) return m.Fail(ErrorCode::VariableSpec);
    format(*s, style == 0, m.LocalNow());
    return kContinue;
}

}  // namespace

// 0x0120 AssignText: a number variable takes atoi of the text, unclamped (scripts
// use it for values beyond the immediate range); other kinds are left alone.
CommandResult AssignText(Machine& m) {
    Operand dst = m.NextOperand();
    std::string_view s = m.NextInlineString();
    if (int32_t* v = m.NumberVariable(dst))
        *v = Atoi(s);
    else if (StringVariable* str = m.StringVar(dst))
        str->Set(s);
    return kContinue;
}

// 0x0121 AddText: numbers add only the low 16 bits of the text's value, so the
// text -1 adds 65535.
CommandResult AddText(Machine& m) {
    Operand dst = m.NextOperand();
    std::string_view s = m.NextInlineString();
    if (int32_t* v = m.NumberVariable(dst)) {
        uint32_t add = uint32_t(Atoi(s.substr(0, kStringLimit))) & 0xFFFF;
        *v = Clamp28(int64_t(*v) + add);
    } else if (StringVariable* str = m.StringVar(dst)) {
        str->Append(s);
    } else {
        return m.Fail(ErrorCode::VariableSpec);
    }
    return kContinue;
}

// 0x0122 MidText: bytewise, so a cut may split a two-byte character.
CommandResult MidText(Machine& m) {
    Operand op = m.NextOperand();
    uint32_t start = uint32_t(m.NextValue()) & 0xFFFF;
    uint32_t length = uint32_t(m.NextValue()) & 0xFFFF;
    StringVariable* s = m.StringVar(op);
    if (s == nullptr) return m.Fail(ErrorCode::VariableSpec);
    if (length == 0) length = kStringCapacity;
    std::string_view text = s->View();
    if (start > text.size())
        s->Set({});
    else
        s->Set(text.substr(start, length));
    return kContinue;
}

// 0x0123 CompareText
CommandResult CompareText(Machine& m) {
    Operand dst = m.NextOperand();
    Operand op = m.NextOperand();
    std::string_view s = m.NextInlineString();
    StringVariable* str = m.StringVar(op);
    if (str == nullptr || !m.StoreNumber(dst, CompareTexts(str->View(), s)))
        return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0124 TextLength
CommandResult TextLength(Machine& m) {
    Operand dst = m.NextOperand();
    Operand op = m.NextOperand();
    StringVariable* str = m.StringVar(op);
    if (str == nullptr || !m.StoreNumber(dst, int32_t(str->View().size() & 0xFFFF)))
        return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0125 GetDateText
CommandResult GetDateText(Machine& m) {
    return SetClockText(m, [](StringVariable& s, bool plain, const LocalTime& t) {
        SetFormatted(s, plain ? "%d/%2d/%2d" : texts::kDateFormatJa, t.year, t.month, t.day);
    });
}

// 0x0126 GetTimeText
CommandResult GetTimeText(Machine& m) {
    return SetClockText(m, [](StringVariable& s, bool plain, const LocalTime& t) {
        SetFormatted(s, plain ? "%2d:%2d:%2d" : texts::kTimeFormatJa, t.hour, t.minute, t.second);
    });
}

// 0x0127 GetDateTimeText: the plain style has two spaces between date and time.
CommandResult GetDateTimeText(Machine& m) {
    return SetClockText(m, [](StringVariable& s, bool plain, const LocalTime& t) {
        SetFormatted(s, plain ? "%d/%2d/%2d  %2d:%2d:%2d" : texts::kDateTimeFormatJa, t.year,
                     t.month, t.day, t.hour, t.minute, t.second);
    });
}

// 0x0128 RightText
CommandResult RightText(Machine& m) {
    Operand op = m.NextOperand();
    uint32_t n = uint32_t(m.NextValue()) & 0xFFFF;
    StringVariable* s = m.StringVar(op);
    if (s == nullptr) return m.Fail(ErrorCode::VariableSpec);
    std::string_view text = s->View();
    if (n < text.size()) s->Set(text.substr(text.size() - n));
    return kContinue;
}

// 0x0129 ExpandTextVar: dst is cleared first, so expanding a variable into
// itself (or a reference to dst inside src) gives nothing, as scripts saw it.
CommandResult ExpandTextVar(Machine& m) {
    StringVariable* dst = m.StringVar(m.NextOperand());
    StringVariable* src = m.StringVar(m.NextOperand());
    if (dst == nullptr || src == nullptr) return m.Fail(ErrorCode::VariableSpec);
    dst->Set({});
    std::string expanded = m.ExpandText(src->View());
    dst->Set(expanded);
    return kContinue;
}
