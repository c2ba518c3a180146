/*
 * Shows the machine's state as named rows of text and changes it from text. ScopeRows lists a
 * scope; SetScopeRow changes one of its rows, passing globals, task variables and strings on to
 * EvaluateExpression as an assignment, so both ways in share the same range checks. Block bytes
 * are reached only through EvaluateExpression, by "[block:offset]". The functions work on the live
 * machine, and a refused change returns nullopt with `error` set and leaves the old value in
 * place.
 */
#include "app/debugger/dap_scopes.h"

#include <charconv>
#include <cstdio>

#include "platform/shared/codepage.h"
#include "vm/machine.h"

namespace {

// Variables hold what the immediate range can carry: a larger number would
// read back as an operand word.
constexpr int64_t kLargestValue = 0x0FFFFFFF;

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads decimal or 0x hexadecimal with an optional minus, and the whole text must be the number: "
// -0x10 " gives -16, while "12a", "+5" and "-" give none. The magnitude may reach 0xFFFFFFFF, so
// the result needs 64 bits and callers narrow it to their own range.
std::optional<int64_t> ParseInteger(std::string_view s) {
    s = Trim(s);
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || p != s.data() + s.size() || v > 0xFFFFFFFFull) return std::nullopt;
    return negative ? -int64_t(v) : int64_t(v);
}

// Accepts 0 up to limit - 1 and leaves `out` unset on failure, so callers must test the result
// before using it. Hexadecimal works here too, which makes "g0x1F" the same as "g31".
bool ParseIndex(std::string_view s, size_t limit, size_t& out) {
    std::optional<int64_t> v = ParseInteger(s);
    if (!v || *v < 0 || uint64_t(*v) >= limit) return false;
    out = size_t(*v);
    return true;
}

std::optional<int32_t> VariableValue(std::string_view text, std::string& error) {
    std::optional<int64_t> v = ParseInteger(text);
    if (!v) {
        error = "not a number: " + std::string(text);
        return std::nullopt;
    }
    if (*v > kLargestValue || *v < -kLargestValue) {
        error = "outside what a variable holds (-268435455 to 268435455)";
        return std::nullopt;
    }
    return int32_t(*v);
}

// A text as the player types it: in quotes or bare, in UTF-8.
std::string TextValue(std::string_view text) {
    text = Trim(text);
    // Quotes come off only as a pair, and blanks inside them are kept, so quoting is the way to
    // give a text leading or trailing spaces. There are no escapes: "a"b" becomes a"b.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// Strings are stored in the game's codepage and shown in UTF-8. Inner quotes are not escaped,
// which matches TextValue: a shown value can be typed back as it stands.
std::string Quoted(Machine& m, const StringVariable& s) {
    return "\"" + ToUtf8(s.View(), m.platform.codepage) + "\"";
}

// The four bytes of the word at a block slot's offset; null (and `error`) outside the block.
uint8_t* WordAt(Machine& m, int block, uint32_t offset, std::string& error) {
    // The slot is checked before the cast, since 256 as a uint8_t would become slot 0.
    DataBlock* b = block >= 0 && block < kBlockSlotCount ? m.Block(uint8_t(block)) : nullptr;
    if (b == nullptr || b->Empty()) {
        error = "block slot " + std::to_string(block) + " is empty";
        return nullptr;
    }
    if (!RangeInside(offset, 4, b->Size())) {
        error = "offset " + std::to_string(offset) + " is outside block " + std::to_string(block) +
                " (" + std::to_string(b->Size()) + " bytes)";
        return nullptr;
    }
    // Points into the block itself, so writing through it changes the bytes the machine holds.
    return b->Data() + offset;
}

}  // namespace

const char* ScopeName(ScopeKind kind) {
    switch (kind) {
        case ScopeKind::Globals:
            return "Globals";
        case ScopeKind::TaskVariables:
            return "Task variables";
        case ScopeKind::Strings:
            return "Strings";
        case ScopeKind::ValueStack:
            return "Value stack";
        case ScopeKind::TaskRecord:
            return "Task record";
        case ScopeKind::Input:
            return "Input";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

const char* TaskStateName(uint8_t state) {
    switch (state) {
        case kRunning:
            return "running";
        case kTimedWait:
            return "timed wait";
        case kCursorClickWait:
            return "click wait";
        case kAnimatedClickWait:
            return "animated click wait";
        case kMessageReveal:
            return "message reveal";
        case kChoiceWait:
            return "choice wait";
        case kHotspotWait:
            return "hotspot wait";
        case kTransition:
            return "transition";
        case kMenuPairWait:
            return "menu pair wait";
        case kInputBoxWait:
            return "input box wait";
        default:
            return "unknown state";
    }
}

std::string TaskTitle(Machine& m, int task) {
    const TaskRecord& t = m.tasks[size_t(task)];
    std::string title = "task " + std::to_string(task) + " (" + TaskStateName(t.state);
    if (t.state == kTimedWait) {
        // The difference is read as signed, so a wait already over turns negative and shows as 0:
        // waitTime 1000 at time 1250 gives -250, thus "0 ms left".
        int32_t left = int32_t(t.waitTime - m.NowMs());
        title += ", " + std::to_string(left > 0 ? left : 0) + " ms left";
    }
    return title + ")";
}

// Builds the rows afresh from the current state. `task` must be a valid index even for scopes that
// do not use it, because its record is looked up first. The third text of a row is an expression
// EvaluateExpression understands; it stays empty for the stack, the task record and the input,
// which have no such name.
std::vector<ScopeRow> ScopeRows(Machine& m, ScopeKind kind, int task) {
    std::vector<ScopeRow> rows;
    TaskRecord& t = m.tasks[size_t(task)];
    auto add = [&rows](std::string name, std::string value, std::string eval = "") {
        rows.push_back({std::move(name), std::move(value), std::move(eval)});
    };
    switch (kind) {
        case ScopeKind::Globals:
            for (int i = 0; i < kGlobalCount; ++i) {
                std::string name = "g" + std::to_string(i);
                add(name, std::to_string(m.globals[size_t(i)]), name);
            }
            break;
        case ScopeKind::TaskVariables:
            for (size_t i = 0; i < t.vars.size(); ++i) {
                std::string name = "t" + std::to_string(i);
                add(name, std::to_string(t.vars[i]), name);
            }
            break;
        case ScopeKind::Strings:
            for (int i = 0; i < kStringCount; ++i) {
                std::string name = "s" + std::to_string(i);
                add(name, Quoted(m, m.strings[size_t(i)]), name);
            }
            break;
        case ScopeKind::ValueStack:
            // Only the values in use are shown, and the array's own size is a second bound in case
            // the count exceeds it. The "[0]" form of the name is what SetScopeRow parses.
            for (size_t i = 0; i < t.valueCount && i < t.valueStack.size(); ++i)
                add("[" + std::to_string(i) + "]", std::to_string(t.valueStack[i]));
            break;
        case ScopeKind::TaskRecord:
            add("state", std::to_string(t.state) + " (" + TaskStateName(t.state) + ")");
            add("block", std::to_string(t.block));
            add("offset", std::to_string(t.offset));
            add("depth", std::to_string(t.depth));
            add("waitCount", std::to_string(t.waitCount));
            add("waitTime", std::to_string(t.waitTime));
            add("trapBlock", std::to_string(t.trapBlock));
            add("trapOffset", std::to_string(t.trapOffset));
            add("trapDepth", std::to_string(t.trapDepth));
            add("trapCause", Hex(t.trapCause));
            add("trapMask", Hex(t.trapMask));
            add("valueCount", std::to_string(t.valueCount));
            add("stopwatchStart", std::to_string(t.stopwatchStart));
            break;
        case ScopeKind::Input:
            add("frameEvents", Hex(m.frameEvents));
            add("inputEvents", Hex(m.window.inputEvents));
            add("mouseX", std::to_string(m.window.mouseX));
            add("mouseY", std::to_string(m.window.mouseY));
            break;
    }
    return rows;
}

// Returns the new value as text, in the form the row shows it. As in ScopeRows, `task` must be a
// valid index for every scope.
std::optional<std::string> SetScopeRow(Machine& m, ScopeKind kind, int task, std::string_view name,
                                       std::string_view value, std::string& error) {
    TaskRecord& t = m.tasks[size_t(task)];
    switch (kind) {
        case ScopeKind::Globals:
        case ScopeKind::TaskVariables:
        case ScopeKind::Strings:
            // Name "g3" and value "5" become "g3 = 5".
            return EvaluateExpression(m, task, std::string(name) + " = " + std::string(value),
                                      error);
        case ScopeKind::ValueStack: {
            size_t i;
            // The name needs at least one character between its brackets, and the index must be
            // below the current count: with two values on the stack "[1]" can be set and "[2]"
            // cannot.
            if (name.size() < 3 || name.front() != '[' || name.back() != ']' ||
                !ParseIndex(name.substr(1, name.size() - 2), t.valueCount, i)) {
                error = "no value " + std::string(name) + " on the stack";
                return std::nullopt;
            }
            std::optional<int32_t> v = VariableValue(value, error);
            if (!v) return std::nullopt;
            t.valueStack[i] = *v;
            return std::to_string(*v);
        }
        case ScopeKind::TaskRecord: {
            // The wait fields only: the others are the interpreter's own bookkeeping.
            std::optional<int64_t> v = ParseInteger(value);
            // These fields are plain unsigned numbers, so the full 32-bit range is allowed, unlike
            // the narrower range of variables.
            if (!v || *v < 0 || *v > 0xFFFFFFFFll) {
                error = "not a number: " + std::string(value);
                return std::nullopt;
            }
            // The mask has 16 bits: 0x10000 fails its test and ends in the refusal below instead
            // of being cut to 0.
            if (name == "waitCount")
                t.waitCount = uint32_t(*v);
            else if (name == "waitTime")
                t.waitTime = uint32_t(*v);
            else if (name == "trapMask" && *v <= 0xFFFF)
                t.trapMask = uint16_t(*v);
            else {
                error = std::string(name) + " cannot be set (waitCount, waitTime and trapMask can)";
                return std::nullopt;
            }
            return name == "trapMask" ? Hex(uint32_t(*v)) : std::to_string(*v);
        }
        case ScopeKind::Input:
            error = "the input is read only";
            return std::nullopt;
    }
    error = "no such scope";
    return std::nullopt;
}

// Reads "3:0x40" as slot 3, offset 64. Only the slot's range is checked here; whether the slot is
// filled and the offset lies inside it is left to the user of the result, such as WordAt.
std::optional<std::pair<int, uint32_t>> ParseInstructionReference(std::string_view text) {
    text = Trim(text);
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    size_t block;
    std::optional<int64_t> offset = ParseInteger(text.substr(colon + 1));
    if (!ParseIndex(text.substr(0, colon), kBlockSlotCount, block) || !offset || *offset < 0)
        return std::nullopt;
    return std::make_pair(int(block), uint32_t(*offset));
}

// Takes two forms and marks the part that does not apply with -1: "3:64" gives slot 3 and no
// entry, "entry12:8" gives entry 12 and no slot, with offset 8.
std::optional<CodeReference> ParseCodeReference(std::string_view text) {
    text = Trim(text);
    if (text.substr(0, 5) != "entry") {
        std::optional<std::pair<int, uint32_t>> at = ParseInstructionReference(text);
        if (!at) return std::nullopt;
        return CodeReference{at->first, -1, at->second};
    }
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    size_t entry;
    std::optional<int64_t> offset = ParseInteger(text.substr(colon + 1));
    // The 5 is the length of "entry". In "entry12:8" the colon is at 7, leaving the two characters
    // "12"; "entry:8" leaves none and is refused.
    if (!ParseIndex(text.substr(5, colon - 5), 0x10000, entry) || !offset || *offset < 0)
        return std::nullopt;
    return CodeReference{-1, int(entry), uint32_t(*offset)};
}

// The reverse of ParseInstructionReference, in decimal: slot 3 and offset 64 give "3:64".
std::string InstructionReference(int block, uint32_t offset) {
    return std::to_string(block) + ":" + std::to_string(offset);
}

// Reads a variable or block word, or assigns to it when there is an equals sign, and returns the
// value as it is afterwards. A negative `task` means that no task is given; globals, strings and
// block words still work then.
std::optional<std::string> EvaluateExpression(Machine& m, int task, std::string_view expression,
                                              std::string& error) {
    std::string_view target = expression, value;
    bool assign = false;
    // Only the first equals sign splits, so "s0 = a=b" stores the text a=b.
    if (size_t eq = expression.find('='); eq != std::string_view::npos) {
        target = expression.substr(0, eq);
        value = expression.substr(eq + 1);
        assign = true;
    }
    target = Trim(target);
    if (target.size() >= 2 && target.front() == '[' && target.back() == ']') {
        std::optional<std::pair<int, uint32_t>> at =
            ParseInstructionReference(target.substr(1, target.size() - 2));
        if (!at) {
            error = "[block:offset] wants a block slot 0-9 and an offset";
            return std::nullopt;
        }
        uint8_t* bytes = WordAt(m, at->first, at->second, error);
        if (!bytes) return std::nullopt;
        if (assign) {
            std::optional<int64_t> v = ParseInteger(value);
            // Covers both signed and unsigned spellings of a word: -1 and 0xFFFFFFFF store the
            // same four bytes. The limit for variables does not apply, as these are raw block
            // bytes.
            if (!v || *v < INT32_MIN || *v > 0xFFFFFFFFll) {
                error = "not a 32-bit number: " + std::string(Trim(value));
                return std::nullopt;
            }
            uint32_t w = uint32_t(*v);
            // Lowest byte first, one at a time, so neither the host's byte order nor the offset's
            // alignment matters: 0x12345678 is stored as 78 56 34 12.
            for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(w >> (8 * i));
        }
        // Read back from the block after a write, so the answer is what the block now holds, for
        // example "-1 (0xFFFFFFFF)".
        uint32_t w = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24;
        return std::to_string(int32_t(w)) + " (" + Hex(w) + ")";
    }
    size_t index;
    // An empty target gives kind 0, which matches no variable and ends at the error below.
    char kind = target.empty() ? 0 : target.front();
    std::string_view digits = target.empty() ? target : target.substr(1);
    if ((kind == 'g' || kind == 't') &&
        ParseIndex(digits, kind == 'g' ? kGlobalCount : 32, index)) {
        if (task < 0 && kind == 't') {
            error = "t variables belong to a task: give a frame";
            return std::nullopt;
        }
        // A reference to the live variable, so reading and assigning share one path; a refused
        // value returns before the variable is touched.
        int32_t& slot = kind == 'g' ? m.globals[index] : m.tasks[size_t(task)].vars[index];
        if (assign) {
            std::optional<int32_t> v = VariableValue(value, error);
            if (!v) return std::nullopt;
            slot = *v;
        }
        return std::to_string(slot);
    }
    if (kind == 's' && ParseIndex(digits, kStringCount, index)) {
        StringVariable& s = m.strings[index];
        // An empty right side is valid here and gives an empty text, while for numbers it is an
        // error.
        if (assign) s.Set(FromUtf8(TextValue(value), m.platform.codepage));
        return Quoted(m, s);
    }
    // Plain numbers and indexes out of range, such as "t32", end here as well.
    error = "cannot evaluate " + std::string(target) + " (g0-g31, t0-t31, s0-s15, [block:offset])";
    return std::nullopt;
}
