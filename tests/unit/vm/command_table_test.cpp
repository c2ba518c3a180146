// The command table's control flow columns are what the disassembler, the
// flow tracer and the debugger read instead of knowing any command: each row
// of a flow must carry the operands that flow is read from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vm/command_table.h"

namespace {

std::string RowName(const CommandInfo& row) {
    char op[8];
    std::snprintf(op, sizeof op, "%04X", row.opcode);
    return std::string(op) + " " + std::string(row.name);
}

int Count(const CommandInfo& row, OperandLayout kind) {
    int n = 0;
    for (OperandLayout k : row.operands) n += k == kind;
    return n;
}

int IndexOf(const CommandInfo& row, OperandLayout kind) {
    for (size_t i = 0; i < row.operands.size(); ++i)
        if (row.operands[i] == kind) return int(i);
    return -1;
}

TEST(CommandTable, EveryFlowHasTheOperandsItIsReadFrom) {
    for (const CommandInfo& row : AllCommands()) {
        SCOPED_TRACE(RowName(row));
        const int code = Count(row, OperandLayout::CODE);
        const int block = Count(row, OperandLayout::BLOCK);
        const int at = Count(row, OperandLayout::AT);
        const int table = Count(row, OperandLayout::TABLE);
        EXPECT_LE(code + table + at, 1) << "one target at most";
        EXPECT_LE(block, 1);
        // A TABLE is indexed by the operand before it; a PUT goes into the
        // variable the operand before names.
        EXPECT_NE(IndexOf(row, OperandLayout::TABLE), 0);
        EXPECT_NE(IndexOf(row, OperandLayout::PUT), 0);
        // An AT is code in the row's BLOCK, or in the script a CHAINS row loads.
        if (at == 1 && row.flow != CommandFlow::CHAINS) {
            EXPECT_EQ(block, 1);
        }
        switch (row.flow) {
            case CommandFlow::JUMPS:
            case CommandFlow::BRANCHES:
            case CommandFlow::CALLS:
                EXPECT_EQ(code + table + at, 1) << "no target";
                break;
            case CommandFlow::STARTS_TASK:
            case CommandFlow::MOVES_TASK:
                EXPECT_EQ(block, 1);
                EXPECT_EQ(at, 1);
                break;
            case CommandFlow::LOADS:
            case CommandFlow::CHAINS:
                EXPECT_GE(OperandIndex(row, "archive"), 0);
                EXPECT_GE(OperandIndex(row, "entry"), 0);
                EXPECT_EQ(row.flow == CommandFlow::LOADS ? block : at, 1);
                break;
            case CommandFlow::NEXT:
            case CommandFlow::ENDS:
            case CommandFlow::RETURNS:
            case CommandFlow::REPEATS:
                EXPECT_EQ(block + at + table, 0) << "a target the flow never follows";
                break;
        }
    }
}

// The flows after which the next command does not run from here are the
// ones that leave for good; those that set their own place are the ones
// whose handler moves the task whenever it succeeds.
TEST(CommandTable, FlowsReachTheNextCommandAsTheyMean) {
    struct Case {
        CommandFlow flow;
        bool reachesNext, setsOwnPlace;
    };
    const Case cases[] = {
        {CommandFlow::NEXT, true, false},       {CommandFlow::ENDS, false, false},
        {CommandFlow::JUMPS, false, true},      {CommandFlow::BRANCHES, true, true},
        {CommandFlow::CALLS, true, true},       {CommandFlow::RETURNS, false, true},
        {CommandFlow::REPEATS, true, true},     {CommandFlow::LOADS, true, true},
        {CommandFlow::CHAINS, false, true},     {CommandFlow::STARTS_TASK, true, false},
        {CommandFlow::MOVES_TASK, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReachesNext(c.flow), c.reachesNext) << int(c.flow);
        EXPECT_EQ(SetsOwnPlace(c.flow), c.setsOwnPlace) << int(c.flow);
    }
}

// Each kind that gives an operand a meaning is stored as one of the seven
// byte layouts, which the interpreter, the assembler and the decoder read.
TEST(CommandTable, EveryKindIsStoredAsALayout) {
    struct Case {
        OperandLayout kind, stored;
    };
    using enum OperandLayout;
    const Case cases[] = {
        {VALUE, VALUE}, {VAR, VAR},   {OPERAND, OPERAND}, {WORD, WORD},    {STR, STR},
        {TEXT, TEXT},   {MARK, MARK}, {CODE, VALUE},      {BLOCK, VALUE},  {AT, VALUE},
        {TABLE, WORD},  {SHOWN, STR}, {PUT, STR},         {NAME, OPERAND},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredAs(c.kind), c.stored) << LayoutName(c.kind);
    // Every kind has a name of its own for the command reference.
    for (const Case& c : cases) {
        for (const Case& d : cases) {
            if (c.kind == d.kind) continue;
            EXPECT_NE(LayoutName(c.kind), LayoutName(d.kind));
        }
    }
}

TEST(CommandTable, OperandIndexFindsNamesInStreamOrder) {
    const OperandLayout kinds[] = {OperandLayout::VALUE, OperandLayout::VALUE, OperandLayout::AT,
                                   OperandLayout::VAR};
    const CommandInfo row{
        0x0714, "Row", "vm", CommandFlow::CHAINS, "a row", "archive entry offset result", kinds};
    struct Case {
        const char* name;
        int index;
    };
    for (Case c : {Case{"archive", 0}, Case{"entry", 1}, Case{"offset", 2}, Case{"result", 3},
                   Case{"arch", -1}, Case{"entryx", -1}, Case{"", -1}})
        EXPECT_EQ(OperandIndex(row, c.name), c.index) << c.name;
}

// The readers of the role column (the text fitter, the flow tracer, the fuzz
// harness) take a role's operands by position: every row of a role must carry
// them there, and every role must have a row, or a reader silently follows
// nothing.
TEST(CommandTable, EveryRoleHasRowsWithItsOperandsInPlace) {
    struct Case {
        CommandRole role;
        std::vector<std::string> operands;  // the row's first operands, in stream order
        OperandLayout lastKind;             // the kind of the last of them
    };
    using enum CommandRole;
    const Case cases[] = {
        {MAKES_BITMAP, {"slot", "width", "height"}, OperandLayout::VALUE},
        {MAKES_IMAGE, {"bitmapSlot", "width", "height"}, OperandLayout::VALUE},
        {SIZES_WINDOW, {"width", "height"}, OperandLayout::VALUE},
        {MAKES_BLOCK, {"block", "size"}, OperandLayout::VALUE},
        {FILLS_BLOCK, {"block"}, OperandLayout::VALUE},
        {SETS_PEN, {"slot", "x"}, OperandLayout::VALUE},
        {SIZES_FONT, {"font", "width", "height"}, OperandLayout::VALUE},
        {PUTS_TEXT, {"dst", "s"}, OperandLayout::PUT},
        {ADDS_TEXT, {"dst", "s"}, OperandLayout::PUT},
        {NAMES_FACE, {"font", "name"}, OperandLayout::NAME},
        {BEGINS_CHOICES, {"displaySlot", "font"}, OperandLayout::VALUE},
        {DRAWS_TEXT, {"slot", "font", "text"}, OperandLayout::TEXT},
        {ADDS_CHOICE, {"index", "x", "y", "text"}, OperandLayout::OPERAND},
        {ASKS_TEXT, {"slot", "font", "x"}, OperandLayout::VALUE},
    };
    for (const Case& c : cases) {
        int rows = 0;
        for (const CommandInfo& row : AllCommands()) {
            if (row.role != c.role) continue;
            ++rows;
            for (size_t i = 0; i < c.operands.size(); ++i)
                EXPECT_EQ(OperandIndex(row, c.operands[i]), int(i))
                    << RowName(row) << " " << c.operands[i];
            ASSERT_GE(row.operands.size(), c.operands.size()) << RowName(row);
            EXPECT_EQ(row.operands[c.operands.size() - 1], c.lastKind) << RowName(row);
        }
        EXPECT_GT(rows, 0) << int(c.role);
    }
}

}  // namespace
