/*
 * Builds the trace line for the command the current task is at, and gives error codes their
 * English meaning. The line starts with the task's position, then the opcode's table row says how
 * to decode the operand bytes. It relies on the opcode and operand pointers already set in the
 * machine, so it has to run before the handler reads any operand.
 */
#include "vm/command_trace.h"

#include <cstdio>
#include <string_view>

#include "platform/codepage_bytes.h"
#include "vm/command_table.h"
#include "vm/machine.h"

namespace {

// `digits` is the least width, padded with zeros: Hex(0x160, 4) gives "0x0160".
std::string Hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// A word as the assembler writes it, a variable with its value now.
std::string DescribeWord(Machine& m, Operand op) {
    switch (KindOf(op)) {
        case kImmediate:
            return std::to_string(op);
        case kGlobal:
        case kTaskVar: {
            int32_t* v = m.NumberVariable(op);
            std::string name =
                (KindOf(op) == kGlobal ? "g" : "t") + std::to_string(VariableIndex(op));
            // Global 12 holding 5 prints as "g12=5"; when the lookup gives null, the name stands
            // alone.
            return v ? name + "=" + std::to_string(*v) : name;
        }
        case kStringVar: {
            std::string name = "s" + std::to_string(VariableIndex(op));
            StringVariable* s = m.StringVar(op);
            return s ? name + "=\"" + std::string(s->View()) + "\"" : name;
        }
        default:
            return Hex(uint32_t(op), 8);
    }
}

}  // namespace

const char* ErrorMeaning(uint8_t code) {
    static constexpr const char* kMeanings[20] = {
        "command error (no such command)",
        "stack overflow (calls or loops nested deeper than 8)",
        "stack underflow (a return or loop end without its start)",
        "task overflow (no free task)",
        "variable operand error (an operand that must be a variable is not)",
        "parameter value error (a number out of the command's range)",
        "file error (a file could not be opened, read or written)",
        "menu data not registered",
        "no buffer allocated (the block slot is empty)",
        "window opened twice",
        "window not open",
        "SCI version error",
        "memory could not be allocated",
        "the given task is not in use",
        "one task is occupying the machine (65536 commands without a wait)",
        "sprite already registered",
        "buffer overrun",
        "bitmap or coordinates invalid",
        "task already in use",
        "system error: command pointer NULL (no command at the task's position)",
    };
    // The remainder keeps the index inside the table, so code 20 reads as code 0.
    return kMeanings[code % 20];
}

std::string DescribeCurrentCommand(Machine& m) {
    const TaskRecord& task = m.Current();
    std::string line = "trace: task " + std::to_string(m.currentIndex) + " " +
                       std::to_string(task.block) + ":" + std::to_string(m.commandOffset) + " (" +
                       m.DescribeBlock(task.block) + ") ";
    const CommandInfo* info = FindCommand(m.currentOpcode);
    // Without a row the operand layout is unknown, so the line ends at the opcode.
    if (!info) return line + Hex(m.currentOpcode, 4) + " (no such command)";
    line += std::string(info->name);
    // The walk moves this copy, so the handler still finds its operands from the start.
    const uint8_t* p = m.operandPointer;
    const uint8_t* end = m.operandEnd;
    bool first = true;
    for (OperandLayout kind : info->operands) {
        const OperandLayout layout = StoredAs(kind);
        line += first ? " " : ", ";
        first = false;
        // STR is always inline. TEXT is inline only when its first byte is 0x20 to 0xEA: 0x41
        // starts a text, 0x05 a four-byte operand.
        bool inlineText = layout == OperandLayout::STR ||
                          (layout == OperandLayout::TEXT && p < end && *p >= 0x20 && *p <= 0xEA);
        if (layout == OperandLayout::MARK) {
            std::string mark;
            // A mark is two characters of one or two bytes each, so it takes 2 to 4 bytes; both
            // loops stop at the block's end if it is cut.
            for (int k = 0; k < 2 && p < end; ++k) {
                size_t n = IsLeadByte(*p, m.platform.codepage) ? 2 : 1;
                for (size_t i = 0; i < n && p < end; ++i) mark += char(*p++);
            }
            line += "\"" + mark + "\"";
        } else if (inlineText) {
            const uint8_t* q = p;
            while (q < end && *q != 0) ++q;
            line += "\"" + std::string(reinterpret_cast<const char*>(p), size_t(q - p)) + "\"";
            // Steps over the NUL to the next operand; a text without one runs to the end and
            // leaves nothing for later operands.
            p = q < end ? q + 1 : end;
        } else if (end - p >= 4) {
            // Lowest byte first: 01 02 00 00 is 0x0201, or 513.
            auto op = Operand(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
            line += layout == OperandLayout::WORD ? Hex(uint32_t(op), 8) : DescribeWord(m, op);
            p += 4;
        } else {
            line += "(past the block's end)";
            // The operands after a cut one have no known start, so the walk stops here.
            break;
        }
    }
    return line;
}
