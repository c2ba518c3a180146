/*
 * Checks how the machine reads, writes, compares and prints the 32-bit operands of script
 * commands. An operand is either a number within 28 bits and a sign or a tagged reference to a
 * global, a task variable or a string, with the index in its low 16 bits. KindOf sorts them,
 * ReadValue and StoreOperand go through the tables, and comparison and text expansion build on the
 * same values. References beyond a table are harmless to read, but storing to them fails.
 */
#include <gtest/gtest.h>

#include "tests/unit/vm/vm_test_helpers.h"

// The kind comes from the tag alone, so G(32) is still a global although the table ends at 31.
// Strings read as the number they begin with. INT32_MIN has to be invalid because NextOperand
// returns it when the block has run out.
TEST(Operands, KindsAndValues) {
    TestMachine t;
    Machine& m = *t.m;
    m.globals[0] = 77;
    m.globals[31] = -5;
    // Task variables belong to the current task, which is task 0 in a machine that has not run
    // yet.
    m.tasks[0].vars[2] = 9;
    m.strings[1].Set("  -42abc");
    m.strings[2].Set("abc");
    struct Row {
        Operand op;
        OperandKind kind;
        int32_t value;
    };
    for (auto [op, kind, value] : std::initializer_list<Row>{
             {0x0FFFFFFF, kImmediate, 0x0FFFFFFF},
             {-0x0FFFFFFF, kImmediate, -0x0FFFFFFF},
             {-0x10000000, kInvalid, 0},
             {INT32_MIN, kInvalid, 0},
             {0x10030000, kInvalid, 0},
             {0x10000000, kGlobal, 77},
             {G(31), kGlobal, -5},
             {L(2), kTaskVar, 9},
             {S(1), kStringVar, -42},
             {S(2), kStringVar, 0},
             // Beyond the tables: still a variable kind, but reads as 0.
             {G(32), kGlobal, 0},
             {0x1000FFFF, kGlobal, 0},
             {L(32), kTaskVar, 0},
             {S(16), kStringVar, 0},
             {0x1002FFFF, kStringVar, 0},
         }) {
        EXPECT_EQ(KindOf(op), kind) << std::hex << op;
        EXPECT_EQ(m.ReadValue(op), value) << std::hex << op;
    }
}

// Keeps results within the range that can be told apart from references. Without it a sum of
// 0x10000000 would read as global 0. The input is 64 bits wide so that a product does not wrap
// before it is clamped.
TEST(Operands, Clamp28) {
    struct Row {
        int64_t in;
        int32_t out;
    };
    for (auto [in, out] : std::initializer_list<Row>{{0x10000000, 0x0FFFFFFF},
                                                     {-0x10000000, -0x0FFFFFFF},
                                                     {0x0FFFFFFF, 0x0FFFFFFF},
                                                     {-0x0FFFFFFF, -0x0FFFFFFF},
                                                     {int64_t(1) << 40, 0x0FFFFFFF},
                                                     {-5, -5},
                                                     {0, 0}})
        EXPECT_EQ(Clamp28(in), out) << in;
}

TEST(Operands, AtoiReadsLikeTheCLibrary) {
    struct Row {
        const char* text;
        int32_t value;
    };
    // Leading blanks and one sign are taken, and reading stops at the first character that is not
    // a digit, so the blank in "- 5" leaves 0. 300000000 is above the 28-bit limit of 268435455
    // and comes back unclamped.
    for (auto [text, value] : std::initializer_list<Row>{{"", 0},
                                                         {"abc", 0},
                                                         {"  -42abc", -42},
                                                         {"\t+17", 17},
                                                         {"300000000", 300000000},
                                                         {"- 5", 0}})
        EXPECT_EQ(Atoi(text), value) << text;
}

// The destination decides the form: a number stored in a string becomes decimal text, and a string
// stored in a number is parsed, "12xyz" giving 12. The store is refused if the destination is not
// an existing variable or the source is invalid.
TEST(Operands, StoreOperand) {
    TestMachine t;
    Machine& m = *t.m;
    m.globals[1] = 5;
    m.strings[3].Set("12xyz");
    struct Row {
        Operand dst, src;
        bool ok;
        const char* text;  // the destination string's text, when it is a string
        int32_t number;    // the destination number otherwise
    };
    for (auto [dst, src, ok, text, number] : std::initializer_list<Row>{
             {G(0), 123, true, nullptr, 123},
             {G(0), G(1), true, nullptr, 5},
             {L(0), S(3), true, nullptr, 12},
             {S(0), 7, true, "7", 0},
             {S(0), -7, true, "-7", 0},
             {S(0), G(1), true, "5", 0},
             {S(0), S(3), true, "12xyz", 0},
             {S(3), S(3), true, "12xyz", 0},
             {G(0), -0x10000000, false, nullptr, 0},
             {42, 1, false, nullptr, 0},
             {-0x10000000, 1, false, nullptr, 0},
             {G(32), 1, false, nullptr, 0},
             {L(40), 1, false, nullptr, 0},
             {S(16), S(3), false, nullptr, 0},
         }) {
        // Clears the destinations so that a value left by an earlier row cannot make a later one
        // pass.
        m.globals[0] = 0;
        m.tasks[0].vars[0] = 0;
        m.strings[0].Set("");
        EXPECT_EQ(m.StoreOperand(dst, src), ok) << std::hex << dst << " <- " << src;
        if (!ok) continue;
        if (text)
            EXPECT_EQ(std::string(m.StringVar(dst)->View()), text)
                << std::hex << dst << " <- " << src;
        else
            EXPECT_EQ(m.ReadValue(dst), number) << std::hex << dst << " <- " << src;
    }
}

TEST(Operands, StoreBeyondTheTablesTouchesNothing) {
    TestMachine t;
    Machine& m = *t.m;
    // 32 globals, 32 variables per task and 16 strings: these are the first index past each table
    // and the largest that an operand can hold.
    for (Operand dst : {G(32), G(0xFFFF), L(32), L(0xFFFF), S(16), S(0xFFFF)})
        EXPECT_FALSE(m.StoreOperand(dst, 99)) << std::hex << dst;
    // Looks at all tables, since a write past the end of one could land in another.
    for (int32_t g : m.globals) EXPECT_EQ(g, 0);
    for (const TaskRecord& task : m.tasks)
        for (int32_t v : task.vars) EXPECT_EQ(v, 0);
    for (const StringVariable& s : m.strings) EXPECT_EQ(s.View(), "");
}

// The result is 0 for equal, 1 when a is greater and 2 when a is less. Texts are compared only if
// both operands are strings, so "10" is greater than the number 9 but less than the string "9".
TEST(Operands, CompareOperands) {
    TestMachine t;
    Machine& m = *t.m;
    m.strings[0].Set("10");
    m.strings[1].Set("9");
    m.strings[2].Set("apple");
    m.strings[3].Set("Apple");
    m.globals[0] = -3;
    struct Row {
        Operand a, b;
        int result;
    };
    for (auto [a, b, result] : std::initializer_list<Row>{
             {S(0), 9, 1},     // a string against a number compares numbers
             {S(0), S(1), 2},  // two strings compare texts: "10" sorts before "9"
             {S(2), S(2), 0},
             {S(2), S(3), 2},  // lower case first among otherwise equal texts
             {G(0), -3, 0},
             {G(0), 0, 2},
             {5, -0x10000000, 1},  // an invalid operand counts as 0
             {-0x10000000, 0, 0},
         })
        EXPECT_EQ(m.CompareOperands(a, b), result) << std::hex << a << " vs " << b;
}

// Letters are compared without case first, and case only breaks a tie, with lower case in front. A
// plain byte comparison would put "B" before "a", as 0x42 is less than 0x61. A text that is the
// beginning of the other is the lesser one.
TEST(Operands, CompareTextsOrder) {
    struct Row {
        const char* a;
        const char* b;
        int result;
    };
    for (auto [a, b, result] : std::initializer_list<Row>{{"apple", "apple", 0},
                                                          {"abc", "abd", 2},
                                                          {"abd", "abc", 1},
                                                          {"ab", "abc", 2},
                                                          {"", "a", 2},
                                                          {"a", "B", 2},  // case is compared last
                                                          {"B", "a", 1},
                                                          {"a", "A", 2},
                                                          {"10", "9", 2}})
        EXPECT_EQ(CompareTexts(a, b), result) << a << " vs " << b;
}

// A reference is '#', a letter G, L or S in either case, and two characters read as a number. "##"
// gives one '#', and an unknown letter vanishes together with its '#'. An index outside the table
// leaves '#' and the number: "#S20" becomes "#20", and "#G-1" becomes "#-1" because "-1" is read
// as a number.
TEST(Operands, ExpandText) {
    TestMachine t;
    Machine& m = *t.m;
    m.globals[3] = 12;
    m.globals[5] = -4;
    m.tasks[0].vars[7] = 70;
    m.strings[2].Set("Ann");
    struct Row {
        const char* source;
        const char* expanded;
    };
    for (auto [source, expanded] : std::initializer_list<Row>{
             {"Day #G03", "Day 12"},
             {"100##", "100#"},
             {"#S20", "#20"},
             {"#x", ""},
             {"#G-1", "#-1"},
             {"no references", "no references"},
             {"#g5x", "-4"},   // the digits 5 and x read as 5
             {"#Gxx!", "0!"},  // two non-digits read as 0
             {"#l07 #s02", "70 Ann"},
             {"#L32", "#32"},
             {"#S16", "#16"},
             {"end#", "end"},    // the text ends right after '#'
             {"end#G0", "end"},  // ... or within the two digits
             {"a#Qb", "ab"},
         })
        EXPECT_EQ(m.ExpandText(source), expanded) << source;
}

TEST(Operands, ExpandTextStopsAt1023Bytes) {
    TestMachine t;
    Machine& m = *t.m;
    m.strings[0].Set(std::string(1000, 'a'));
    // The first reference gives 1000 bytes and the second is cut after 23, so nothing of "tail"
    // remains.
    std::string out = m.ExpandText("#S00#S00tail");
    EXPECT_EQ(out.size(), 1023u);
    EXPECT_EQ(out, std::string(1023, 'a'));
}

TEST(Operands, StringVariablesKeep1023Bytes) {
    StringVariable s;
    s.Set(std::string(2000, 'x'));
    EXPECT_EQ(s.View().size(), 1023u);
    s.Set("ab");
    // The source is the variable's own text, so Append must cope with an overlap and take the
    // length before it writes.
    s.Append(s.View());
    EXPECT_EQ(s.View(), "abab");
    s.Set(std::string(1020, 'y'));
    // 1020 + 3 = 1023, so the last two bytes are dropped without an error.
    s.Append("12345");
    EXPECT_EQ(s.View(), std::string(1020, 'y') + "123");
}

TEST(Operands, InlineStringStopsAtTheBlockEnd) {
    TestMachine t;
    Machine& m = *t.m;
    const uint8_t bytes[] = {'a', 'b', 0, 'c', 'd'};
    m.operandPointer = bytes;
    m.operandEnd = bytes + sizeof bytes;
    m.operandOverrun = false;
    // The NUL is consumed with the text, so the next read begins at 'c'.
    EXPECT_EQ(m.NextInlineString(), "ab");
    EXPECT_FALSE(m.operandOverrun);
    // Without a NUL the string is what is left of the block. The overrun flag is what marks it as
    // cut.
    EXPECT_EQ(m.NextInlineString(), "cd");
    EXPECT_TRUE(m.operandOverrun);
    // INT32_MIN is of the invalid kind, so a missing operand reads as 0 and is refused as a source
    // or destination of a store.
    EXPECT_EQ(m.NextOperand(), INT32_MIN);
}
