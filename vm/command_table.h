#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// Operand kinds of the command table (vm/commands/README.md). The last seven
// are stored like one of the first (StoredAs) and say what the operand means,
// so the tools follow the code and find the player's texts without knowing
// any command.
enum class OperandLayout : uint8_t {
    VALUE,
    VAR,
    OPERAND,
    WORD,
    STR,
    TEXT,
    MARK,
    CODE,   // an offset of a command in the running block
    BLOCK,  // a block slot; the AT operand of the row, when it has one, is code in it
    AT,     // an offset of a command in the block the row's BLOCK operand names
    TABLE,  // a word whose low 16 bits are the offset of a table of code offsets
            // in the running block, indexed by the operand before it
    SHOWN,  // a STR the player reads
    PUT,    // a STR put into the variable the operand before names: the player
            // reads it unless the script next uses that variable as a NAME
    NAME,   // an OPERAND whose text names something (a font face, the CD's label,
            // a value in the settings store): never a text the player reads
};

// How an operand is stored and read: CODE, BLOCK and AT are VALUEs, TABLE a
// WORD, SHOWN and PUT STRs, NAME an OPERAND.
constexpr OperandLayout StoredAs(OperandLayout kind) {
    switch (kind) {
        case OperandLayout::CODE:
        case OperandLayout::BLOCK:
        case OperandLayout::AT:
            return OperandLayout::VALUE;
        case OperandLayout::TABLE:
            return OperandLayout::WORD;
        case OperandLayout::SHOWN:
        case OperandLayout::PUT:
            return OperandLayout::STR;
        case OperandLayout::NAME:
            return OperandLayout::OPERAND;
        default:
            return kind;
    }
}

// Where a command sends its task (the flow column of vm/commands/README.md).
enum class CommandFlow : uint8_t {
    NEXT,         // goes on to the next command (it may yield or wait first)
    ENDS,         // ends its task or every task: nothing after it runs
    JUMPS,        // goes to its target, never to the next command
    BRANCHES,     // goes to its target or to the next command
    CALLS,        // goes to its target with a frame that returns to the next command
    RETURNS,      // goes where the top frame says
    REPEATS,      // goes back to the body of the innermost loop, or on after its last round
    LOADS,        // loads a block, which may be the running one: then the task restarts in it
    CHAINS,       // loads another script over the running block and goes on at its AT operand
    STARTS_TASK,  // starts another task at its BLOCK and AT operands, then goes on
    MOVES_TASK,   // moves an active task (maybe itself) to its BLOCK and AT operands, then
                  // goes on
};

// What a row does that the tools and the fuzz harness must know beyond its flow
// (the role column of vm/commands/README.md): the text fitter follows the
// bitmaps, pens, fonts and texts a script sets up, the flow tracer forgets what
// a refilled block held, and the fuzz harness bounds what a command allocates.
enum class CommandRole : uint8_t {
    NONE,
    MAKES_BITMAP,    // slot, width, height: a bitmap text is drawn into
    MAKES_IMAGE,     // slot, width, height: an image-file bitmap
    SIZES_WINDOW,    // width, height: opens or resizes the window and display
    MAKES_BLOCK,     // block, size: a zero-filled block replaces the slot's
    FILLS_BLOCK,     // block: a file's bytes replace the slot's block
    SETS_PEN,        // slot, x: where the next text in that bitmap starts
    SIZES_FONT,      // font, width, height: a font slot's character box
    PUTS_TEXT,       // variable, text: the variable's text is replaced
    ADDS_TEXT,       // variable, text: the text goes on the end of the variable's
    NAMES_FACE,      // font, variable: the variable's text names the font's face
    BEGINS_CHOICES,  // bitmap, font: a choice menu starts
    DRAWS_TEXT,      // bitmap, font, text: a text is drawn
    ADDS_CHOICE,     // index, x, y, text: a line of the menu begun last
    ASKS_TEXT,       // bitmap, font, x: an input box showing a default text
};

// False for the flows after which the next command does not run from here.
constexpr bool ReachesNext(CommandFlow flow) {
    return flow != CommandFlow::ENDS && flow != CommandFlow::JUMPS &&
           flow != CommandFlow::RETURNS && flow != CommandFlow::CHAINS;
}

// True for the flows whose handler sets the task's place itself whenever it
// succeeds; every other row goes on past its operands.
constexpr bool SetsOwnPlace(CommandFlow flow) {
    return flow == CommandFlow::JUMPS || flow == CommandFlow::BRANCHES ||
           flow == CommandFlow::CALLS || flow == CommandFlow::RETURNS ||
           flow == CommandFlow::REPEATS || flow == CommandFlow::LOADS ||
           flow == CommandFlow::CHAINS;
}

// The size of a row whose operands' lengths follow from their bytes (STR,
// TEXT, MARK): such a row advances by the operand bytes its handler read.
inline constexpr uint16_t kReadAdvance = 0xFFFF;

// The bytes of a row's operands, or kReadAdvance.
constexpr uint16_t RowSize(std::initializer_list<OperandLayout> operands) {
    uint16_t size = 0;
    for (OperandLayout kind : operands) {
        switch (StoredAs(kind)) {
            case OperandLayout::STR:
            case OperandLayout::TEXT:
            case OperandLayout::MARK:
                return kReadAdvance;
            default:
                size += 4;
                break;
        }
    }
    return size;
}

// How far a row's task goes on when its command succeeds: 0 for a flow that
// sets its own place, else its size.
constexpr uint16_t RowAdvance(CommandFlow flow, std::initializer_list<OperandLayout> operands) {
    return SetsOwnPlace(flow) ? 0 : RowSize(operands);
}

// RowSize and RowAdvance of every row by opcode, for the ten groups (opcodes
// below 0x0A00); 0 where no row is. One flat table, so the interpreter's
// lookup is a single load.
inline constexpr size_t kGroupCount = 10;
using RowTable = std::array<uint16_t, kGroupCount * 256>;
extern const RowTable kRowSizes;
extern const RowTable kRowAdvances;

struct CommandInfo {
    uint16_t opcode;
    std::string_view name;
    std::string_view home;  // the folder that implements the handler
    CommandFlow flow;
    std::string_view description;   // what the command does, for the command reference
    std::string_view operandNames;  // one name per operand, separated by spaces
    std::span<const OperandLayout> operands;
    CommandRole role = CommandRole::NONE;
};

// Every command of every group, in table order.
std::span<const CommandInfo> AllCommands();
// The first row for this opcode or name; null when there is none.
const CommandInfo* FindCommand(uint16_t opcode);
const CommandInfo* FindCommand(std::string_view name);
// The index of the operand of this name; -1 when the row has none.
int OperandIndex(const CommandInfo& info, std::string_view name);
std::string_view LayoutName(OperandLayout layout);
