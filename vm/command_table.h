#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// Operand layouts of the command table (vm/commands/README.md).
enum class OperandLayout : uint8_t { VALUE, VAR, OPERAND, WORD, STR, TEXT, MARK };

// How a command moves the task on (the flags column of vm/commands/README.md).
enum class CommandFlow : uint8_t {
    FIXED,  // advances by the row's byte size whenever it succeeds
    JUMPS,  // may move the task elsewhere (a jump, call, return or restart)
};

struct CommandInfo {
    uint16_t opcode;
    std::string_view name;
    std::string_view home;  // the folder that implements the handler
    CommandFlow flow;
    std::string_view description;   // what the command does, for the command reference
    std::string_view operandNames;  // one name per operand, separated by spaces
    std::span<const OperandLayout> operands;
};

// Every command of every group, in table order.
std::span<const CommandInfo> AllCommands();
// The first row for this opcode or name; null when there is none.
const CommandInfo* FindCommand(uint16_t opcode);
const CommandInfo* FindCommand(std::string_view name);
std::string_view LayoutName(OperandLayout layout);
