/*
 * Turns operand codes, inline texts and file names into what the command handlers use, and turns
 * their faults into an error box that ends the turn. Operand reads and stores go through
 * NumberVariable and StringVar, whose null result makes a read give 0 and a store fail.
 * FetchOpcode must have run first: it sets the operand pointer that NextInlineString moves and the
 * command offset and opcodes that the error texts print. ReportError sets errorFlag, which
 * Interpret tests after each command.
 */
#include "vm/machine.h"

#include <cstdio>
#include <cstring>

#include "platform/win32_ids.h"
#include "vm/command_table.h"
#include "vm/command_trace.h"
#include "vm/engine_texts.h"

Machine::Machine(Platform& p) : platform(p) {}

// Returns a view into the script block, not a copy, so it lasts only as long as the block's bytes.
// For rows with kReadAdvance the distance operandPointer moves is the command's length: "ab" moves
// it 3 bytes, terminator included.
std::string_view Machine::NextInlineString() {
    if (operandPointer == nullptr || operandPointer >= operandEnd) {
        operandOverrun = true;
        // An empty text that still points at bytes: commands copy it with memcpy.
        return std::string_view("", 0);
    }
    const void* nul = std::memchr(operandPointer, 0, size_t(operandEnd - operandPointer));
    if (nul == nullptr) {
        // No terminator before the block ends: the text stops at the end and the
        // command is refused by the interpreter.
        std::string_view s(reinterpret_cast<const char*>(operandPointer),
                           size_t(operandEnd - operandPointer));
        operandPointer = operandEnd;
        operandOverrun = true;
        return s;
    }
    const uint8_t* end = static_cast<const uint8_t*>(nul);
    std::string_view s(reinterpret_cast<const char*>(operandPointer), size_t(end - operandPointer));
    operandPointer = end + 1;
    return s;
}

// Indices beyond the tables name no variable: reads give 0 and stores fail,
// so no script reaches memory outside them.
int32_t* Machine::NumberVariable(Operand op) {
    // The unsigned subtraction wraps codes below 0x10000000 to huge values, so one comparison
    // rejects immediates too: 5 becomes 0xF0000005.
    uint32_t code = uint32_t(op) - 0x10000000u;
    if (code < uint32_t(kGlobalCount)) return &globals[code];
    // 0x10010002 gives code 0x10002 and so vars[2] of the current task; the same operand names
    // another variable in another task.
    if (code - 0x10000u < uint32_t(kTaskVarCount)) return &Current().vars[code - 0x10000u];
    return nullptr;
}

StringVariable* Machine::StringVar(Operand op) {
    uint32_t index = uint32_t(op) - 0x10020000u;
    return index < uint32_t(kStringCount) ? &strings[index] : nullptr;
}

int32_t Machine::ReadValue(Operand op) {
    if (KindOf(op) == kImmediate) return op;
    if (int32_t* v = NumberVariable(op)) return *v;
    if (StringVariable* s = StringVar(op)) return Atoi(s->View());
    return 0;  // invalid, or beyond the tables
}

bool Machine::StoreOperand(Operand dst, Operand src) {
    OperandKind srcKind = KindOf(src);
    // Tested before dst is touched, so an invalid source leaves the variable as it was.
    if (srcKind == kInvalid) return false;
    if (int32_t* v = NumberVariable(dst)) {
        *v = ReadValue(src);
        return true;
    }
    if (StringVariable* s = StringVar(dst)) {
        if (StringVariable* from = StringVar(src)) {
            if (from != s) s->Set(from->View());
        } else {
            s->Set(DecimalText(ReadValue(src)));
        }
        return true;
    }
    return false;
}

// Compares as texts only when both operands are string variables; otherwise both are read as
// numbers, so the text "12" equals 12. For numbers, "less" is 2, not a negative: 3 against 5 gives
// 2.
int Machine::CompareOperands(Operand a, Operand b) {
    StringVariable* sa = StringVar(a);
    StringVariable* sb = StringVar(b);
    if (sa && sb) return CompareTexts(sa->View(), sb->View());
    int32_t x = ReadValue(a), y = ReadValue(b);
    return x == y ? 0 : (x > y ? 1 : 2);
}

// With globals[5] = 42, "HP#g05!" becomes "HP42!", and "##" gives one '#'. Inserted text is not
// scanned again, so a string variable holding "#g01" appears literally. The result stays within
// kStringLimit bytes.
std::string Machine::ExpandText(std::string_view source) {
    std::string out;
    auto append = [&out](std::string_view s) {
        size_t room = size_t(kStringLimit) - std::min(out.size(), size_t(kStringLimit));
        out.append(s.substr(0, room));
    };
    size_t i = 0;
    while (i < source.size() && out.size() < size_t(kStringLimit)) {
        size_t hash = source.find('#', i);
        if (hash == std::string_view::npos) {
            append(source.substr(i));
            break;
        }
        append(source.substr(i, hash - i));
        if (hash + 1 >= source.size()) break;  // the text ends right after '#'
        char selector = source[hash + 1];
        if (selector == '#') {
            append("#");
            i = hash + 2;
            continue;
        }
        // Setting bit 0x20 folds capitals, so 'G' (0x47) and 'g' (0x67) select the same table.
        char sel = char(selector | 0x20);
        if (sel != 'g' && sel != 'l' && sel != 's') {
            i = hash + 2;  // an unknown selector drops both characters
            continue;
        }
        // The index takes exactly two bytes, so variables above 99 cannot be named here. "ab#g5"
        // ends as "ab", because the piece needs four bytes and only three are left.
        if (hash + 4 > source.size()) break;  // cut within the two digits
        std::string_view digits = source.substr(hash + 2, 2);
        int32_t k = Atoi(digits);
        if (sel == 'g' && k >= 0 && k < kGlobalCount) {
            append(DecimalText(globals[size_t(k)]));
        } else if (sel == 'l' && k >= 0 && k < kTaskVarCount) {
            append(DecimalText(Current().vars[size_t(k)]));
        } else if (sel == 's' && k >= 0 && k < kStringCount) {
            append(strings[size_t(k)].View());
        } else {
            // An index outside its table loses the selector letter: "#s99" comes out as "#99" when
            // there are fewer than 100 strings.
            append("#");
            append(digits);
        }
        i = hash + 4;
    }
    return out;
}

namespace {

// Appends within a total of `limit` bytes; once a piece was cut, later pieces are dropped.
void AppendWithin(std::string& out, std::string_view piece, size_t limit) {
    // Also keeps limit - out.size() below from wrapping when out is already longer than the limit.
    if (out.size() >= limit) return;
    out.append(piece.substr(0, limit - out.size()));
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

std::string Hex4(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

}  // namespace

void Machine::ReportError(ErrorCode code) {
    // A command whose operands ran past its block found an invalid operand
    // there; the real fault is the command address, whatever it went on to find.
    if (operandOverrun) code = ErrorCode::NullCommandPointer;
    // The texts read the current task's record, so they are built only during a turn; the flags
    // after this block are set either way.
    if (haveTurn) {
        // The text as the engine always built it: five lines within 79 bytes.
        constexpr size_t kLimit = 79;
        std::string text;
        AppendWithin(text, "Task:", kLimit);
        AppendWithin(text, std::to_string(currentIndex), kLimit);
        AppendWithin(text, "\nCommand:$", kLimit);
        AppendWithin(text, Hex(currentOpcode), kLimit);
        AppendWithin(text, "\nOffset:$", kLimit);
        // FetchOpcode has already stepped over the opcode, so a command at 0x40 normally shows as
        // 42 here, while ScriptErrorLine prints commandOffset, 0x40.
        AppendWithin(text, Hex(Current().offset), kLimit);
        AppendWithin(text, "\nOldCmd:$", kLimit);
        AppendWithin(text, Hex(previousOpcode), kLimit);
        AppendWithin(text, "\n", kLimit);
        AppendWithin(text, texts::kErrorMessages[uint8_t(code) % 20], kLimit);
        Say(ScriptErrorLine(code));
        if (errorListener) errorListener(*this, code, text);
        ShowBox(texts::kSciErrorCaption, text, win32::MB_ICONERROR, texts::kEngineCodepage);
    }
    // Set only after the box returns, so the listener and the box still see the values from before
    // this error.
    activeMask = 0;
    errorFlag = 2;
    endedByScriptError = true;
}

std::string Machine::DescribeBlock(uint8_t slot) const {
    if (slot >= kBlockSlotCount || !blocks[slot]) return "empty block " + std::to_string(slot);
    const BlockOrigin& o = blockOrigins[slot];
    if (!o.archive.empty()) return o.archive + " entry " + std::to_string(o.entry);
    if (!o.file.empty()) return "block " + std::to_string(slot) + " from the file " + o.file;
    return "work block " + std::to_string(slot);
}

std::string Machine::ScriptErrorLine(ErrorCode code) {
    auto command = [](uint16_t opcode) {
        const CommandInfo* info = FindCommand(opcode);
        return (info ? "command " + std::string(info->name) : std::string("an unknown command")) +
               " (0x" + Hex4(opcode) + ")";
    };
    std::string task = "script error in task " + std::to_string(currentIndex) + ": ";
    std::string where = DescribeBlock(Current().block) + " at offset " +
                        std::to_string(commandOffset) + " (0x" + Hex(commandOffset) + ")";
    // When the fetch failed, currentOpcode still holds the last command that was read, hence
    // "reached after".
    std::string line = commandFetched ? task + command(currentOpcode) + " in " + where
                                      : task + "no command can be read in " + where +
                                            ", reached after " + command(currentOpcode);
    line += std::string(": ") + ErrorMeaning(uint8_t(code));
    // A memory refusal takes precedence over the file name. lastFileName is whatever GamePath or
    // SavePath was last asked for, so it is added only to file errors.
    if (memory.Refused()) {
        line += "; " + memory.RefusalLine();
    } else if (code == ErrorCode::File && !lastFileName.empty()) {
        line += "; the file: " + lastFileName;
    }
    return line;
}

// For use inside a handler, before it moves the task: the offset is then already past the opcode's
// two bytes. Opcodes beyond the table add 0.
uint32_t Machine::PastOperands() {
    uint16_t size = currentOpcode < kRowSizes.size() ? kRowSizes[currentOpcode] : 0;
    return Current().offset + size;
}

// Returns kContinue because errorFlag already stops Interpret; kCommandError would make it report
// a second error for the same command.
CommandResult Machine::Fail(ErrorCode code) {
    ReportError(code);
    return kContinue;
}

// Null for a missing block and for an empty one. The pointer must not be kept once the block is
// replaced or its buffer changes.
uint8_t* Machine::BlockData(uint8_t slot) {
    DataBlock* b = Block(slot);
    return b ? b->Data() : nullptr;
}

std::optional<std::string> Machine::GamePath(std::string_view name) {
    // Stored before the lookup, so a name that cannot be resolved still appears in the error line.
    lastFileName = std::string(name);
    return platform.host->ResolveName(baseDirectory, name);
}

std::optional<std::string> Machine::SavePath(std::string_view name) {
    // Without a save directory, saves resolve in the game's base directory.
    if (saveDirectory.empty()) return GamePath(name);
    lastFileName = std::string(name);
    return platform.host->ResolveName(saveDirectory, name);
}

bool Machine::MousePosition(int16_t& x, int16_t& y) const {
    if (!window.exists) {
        x = y = -1;
        return false;
    }
    x = window.mouseX;
    y = window.mouseY;
    return true;
}

bool Machine::SetMousePosition(int x, int y) {
    WindowRect r;
    // Any failure here leaves the stored position unchanged. On success it is updated at once, so
    // MousePosition returns the new point without waiting for pointer input.
    if (!window.exists || window.handle == nullptr || !window.handle->GetRect(r)) return false;
    window.mouseX = int16_t(x);
    window.mouseY = int16_t(y);
    int sx = int16_t(x + r.left + win32::SM_CXDLGFRAME);
    int sy = int16_t(y + r.top + win32::SM_CYCAPTION + win32::SM_CYDLGFRAME);
    window.handle->WarpPointer(sx, sy);
    return true;
}

int Machine::ShowBox(std::string_view caption, std::string_view text, uint32_t flags,
                     int codepage) {
    bool owner = window.exists;
    return platform.boxes->Show(caption, text, flags, codepage, owner);
}
