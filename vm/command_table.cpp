/*
 * Expands vm/commands.def several times under different COMMAND macros, so the operand lists, the
 * CommandInfo rows, a compile-time check and two arrays indexed by opcode come from the same rows.
 * The operand lists come first because the rows hold spans into them. Lookups by opcode or name
 * scan the rows in order, while the arrays answer with one index.
 */
#include "vm/command_table.h"

#include <array>

namespace {

using enum OperandLayout;

// One operand list per row, built from the same table the dispatchers use.
#define COMMAND(op, name, home, flags, role, description, operandNames, ...) \
    constexpr OperandLayout kOps_##name##_##op[] = {__VA_ARGS__ __VA_OPT__(, ) VALUE};
#include "vm/commands.def"
#undef COMMAND

// The extra VALUE above only keeps empty lists legal; the count below drops it.
template <size_t N>
constexpr size_t CountWithoutSentinel(const OperandLayout (&)[N]) {
    return N - 1;
}

// The opcode is pasted into the list's name, so rows that share a name still get separate lists.
#define COMMAND(op, name, home, flags, role, description, operandNames, ...)              \
    CommandInfo{op,                                                                       \
                #name,                                                                    \
                #home,                                                                    \
                CommandFlow::flags,                                                       \
                description,                                                              \
                operandNames,                                                             \
                std::span<const OperandLayout>(kOps_##name##_##op,                        \
                                               CountWithoutSentinel(kOps_##name##_##op)), \
                CommandRole::role},
const CommandInfo kCommands[] = {
#include "vm/commands.def"
};
#undef COMMAND

// Every row that sets its own place has a fixed size, so its handler knows
// where the next command starts (Machine::PastOperands).
#define COMMAND(op, name, home, flags, role, description, operandNames, ...)                   \
    static_assert(!SetsOwnPlace(CommandFlow::flags) || RowSize({__VA_ARGS__}) != kReadAdvance, \
                  #name " sets its own place but has inline texts");
#include "vm/commands.def"
#undef COMMAND

// The table starts as zeros, so 0 can mean a row without operands as well as no row. An opcode of
// 0x0A00 or more would index past the array, which stops the build because this runs at compile
// time.
constexpr RowTable BuildSizes() {
    RowTable table{};
#define COMMAND(op, name, home, flags, role, description, operandNames, ...) \
    table[op] = RowSize({__VA_ARGS__});
#include "vm/commands.def"
#undef COMMAND
    return table;
}

// A JUMPS row with one VALUE has size 4 but advance 0, since its handler sets the offset.
constexpr RowTable BuildAdvances() {
    RowTable table{};
#define COMMAND(op, name, home, flags, role, description, operandNames, ...) \
    table[op] = RowAdvance(CommandFlow::flags, {__VA_ARGS__});
#include "vm/commands.def"
#undef COMMAND
    return table;
}

}  // namespace

constinit const RowTable kRowSizes = BuildSizes();
constinit const RowTable kRowAdvances = BuildAdvances();

std::span<const CommandInfo> AllCommands() {
    return kCommands;
}

const CommandInfo* FindCommand(uint16_t opcode) {
    for (const CommandInfo& c : kCommands)
        if (c.opcode == opcode) return &c;
    return nullptr;
}

const CommandInfo* FindCommand(std::string_view name) {
    for (const CommandInfo& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// With names "block offset" and name "offset", the first round drops "block" and the second
// returns 1. A doubled space would count as an empty name and shift the later indices.
int OperandIndex(const CommandInfo& info, std::string_view name) {
    std::string_view names = info.operandNames;
    for (int i = 0; !names.empty(); ++i) {
        size_t space = names.find(' ');
        if (names.substr(0, space) == name) return i;
        if (space == std::string_view::npos) break;
        names.remove_prefix(space + 1);
    }
    return -1;
}

std::string_view LayoutName(OperandLayout layout) {
    // The order must follow OperandLayout, whose value is the index: PUT is 12 and gives "put".
    static constexpr std::array<std::string_view, 14> kNames = {
        "value", "var",   "operand", "word",  "str",   "text", "mark",
        "code",  "block", "at",      "table", "shown", "put",  "name"};
    return kNames[size_t(layout)];
}
