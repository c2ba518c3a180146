/*
 * Checks the script commands that work on variables: arithmetic, texts, dates, bits and the value
 * stack. Most tests are tables in which each row gets a fresh ScriptRun, has its variables preset
 * directly, runs a short script and is judged by the variables and the error code left behind.
 * Operands share one number space, in which plain numbers lie between -0x0FFFFFFF and 0x0FFFFFFF
 * and G, L and S name globals, task variables and strings. That is why results are clamped, masked
 * or refused near that range, and why the tables lean on its edges.
 */
#include <gtest/gtest.h>

#include "tests/unit/vm/vm_test_helpers.h"

namespace {

// One two-operand arithmetic command on global 0 holding `start`.
struct ArithmeticRow {
    const char* name;
    int32_t start;
    int32_t operand;
    int32_t result;
};

}  // namespace

TEST(VariableCommands, Arithmetic) {
    // Arithmetic results are clamped to plus or minus 0x0FFFFFFF (268435455). Division rounds
    // toward zero and a remainder takes the sign of the left operand, so -7 by 2 gives -3 and -1.
    // A zero divisor gives 0 without an error. INT32_MIN by -1 would overflow 32 bits in C++; here
    // the quotient must count as positive and be clamped, and the remainder is 0.
    for (auto [name, start, operand, result] : std::initializer_list<ArithmeticRow>{
             {"Assign", 0, 42, 42},
             {"AddTo", 5, -7, -2},
             {"AddTo", 0x0FFFFFF0, 0x100, 0x0FFFFFFF},
             {"AddTo", -0x0FFFFFF0, -0x100, -0x0FFFFFFF},
             {"SubtractFrom", 5, 7, -2},
             {"SubtractFrom", -0x0FFFFFF0, 0x100, -0x0FFFFFFF},
             {"MultiplyBy", 100000, 100000, 0x0FFFFFFF},  // 1410065408 in 32 bits, then clamped
             {"MultiplyBy", -6, 7, -42},
             {"MultiplyBy", 65536, 65536, 0},  // wraps to 0 before the clamp
             {"DivideBy", -7, 2, -3},
             {"DivideBy", 7, 0, 0},
             {"DivideBy", INT32_MIN, -1, 0x0FFFFFFF},
             {"DivideBy", 300000000, 1, 0x0FFFFFFF},
             {"ModuloBy", -7, 2, -1},
             {"ModuloBy", 7, -2, 1},
             {"ModuloBy", 7, 0, 0},
             {"ModuloBy", INT32_MIN, -1, 0},
         }) {
        ScriptRun r;
        // Set directly rather than by a command, so that a row can start from values such as
        // INT32_MIN that no plain number operand can express.
        r.m().globals[0] = start;
        r.Run(Script().Op(OpOf(name)).Word(G(0)).Word(operand));
        EXPECT_EQ(r.m().globals[0], result) << name << " " << start << " " << operand;
        EXPECT_FALSE(r.Error()) << name;
    }
}

TEST(VariableCommands, AssignDifferenceClamps) {
    ScriptRun r;
    // The difference is 400000000, which fits 32 bits but not the operand range, so the largest
    // number is stored.
    r.Run(Script().Op(OpOf("AssignDifference")).Word(L(3)).Word(200000000).Word(-200000000));
    EXPECT_EQ(r.m().tasks[0].vars[3], 268435455);
}

TEST(VariableCommands, ADestinationThatIsNoVariableGivesErrorCode4) {
    struct Row {
        const char* name;
        Operand dst;
    };
    // The tables hold 32 globals, 32 task variables and 16 strings, so index 32 or 16 is the first
    // one out of range. A plain number is no destination either. PushValue takes numeric variables
    // only, so even the valid string S(0) is refused.
    for (auto [name, dst] : std::initializer_list<Row>{
             {"Assign", 5},
             {"Assign", G(32)},
             {"Assign", L(32)},
             {"Assign", S(16)},
             {"AddTo", -0x10000000},
             {"AddTo", G(0x1234)},
             {"SubtractFrom", 3},
             {"MultiplyBy", G(40)},
             {"DivideBy", L(99)},
             {"ModuloBy", 1},
             {"AssignRandom", 2},
             {"PushValue", 2},
             {"PushValue", S(0)},
             {"PushValue", G(32)},
         }) {
        ScriptRun r;
        // PushValue has a single operand, so the extra word behind it would be the next thing in
        // the script if the error did not end the run first.
        r.Run(Script().Op(OpOf(name)).Word(dst).Word(1));
        EXPECT_EQ(r.Error(), 4) << name << " " << std::hex << dst;
    }
    ScriptRun r;
    r.Run(Script().Op(OpOf("GetSciVersion")).Word(G(32)));
    EXPECT_EQ(r.Error(), 4);
}

TEST(VariableCommands, AddToWithAnInvalidSourceGivesErrorCode4) {
    ScriptRun r;
    r.m().globals[0] = 3;
    // -0x10000000 lies one below the smallest plain number and names no variable. The command must
    // fail before it changes the destination.
    r.Run(Script().Op(OpOf("AddTo")).Word(G(0)).Word(-0x10000000));
    EXPECT_EQ(r.Error(), 4);
    EXPECT_EQ(r.m().globals[0], 3);
}

TEST(VariableCommands, AddToTexts) {
    struct Row {
        Operand src;
        const char* text;
    };
    // With a text as destination, AddTo appends: numbers are written out in decimal and a text may
    // be added to itself. S(20) is beyond the 16 strings and is appended as the number 0.
    for (auto [src, text] : std::initializer_list<Row>{
             {S(1), "ab12"}, {G(0), "ab-5"}, {7, "ab7"}, {S(0), "abab"}, {S(20), "ab0"}}) {
        ScriptRun r;
        r.m().strings[0].Set("ab");
        r.m().strings[1].Set("12");
        r.m().globals[0] = -5;
        r.Run(Script().Op(OpOf("AddTo")).Word(S(0)).Word(src));
        EXPECT_EQ(r.Str(0), text) << std::hex << src;
    }
}

// AssignSum stores the first source and then adds the second, as two separate steps. A failure in
// the first does not cancel the second, which is what the box counts below rely on.
TEST(VariableCommands, AssignSumRunsBothStepsAndReportsEach) {
    ScriptRun ok;
    ok.m().strings[1].Set("x");
    ok.Run(Script().Op(OpOf("AssignSum")).Word(S(0)).Word(S(1)).Word(5));
    EXPECT_EQ(ok.Str(0), "x5");

    ScriptRun numbers;
    numbers.Run(Script().Op(OpOf("AssignSum")).Word(G(0)).Word(0x0FFFFFF0).Word(0x100));
    EXPECT_EQ(numbers.m().globals[0], 0x0FFFFFFF);

    ScriptRun twice;
    // The destination is a plain number, so the store and the addition each fail and each show a
    // box.
    twice.Run(Script().Op(OpOf("AssignSum")).Word(5).Word(1).Word(2));
    EXPECT_EQ(twice.t.boxes.shown.size(), 2u);
    EXPECT_EQ(twice.Error(), 4);

    ScriptRun second;
    second.m().globals[0] = 10;
    // Only the first source is invalid, so the store fails with one box and global 0 keeps its 10.
    // The addition then makes 10 + 3 = 13.
    second.Run(Script().Op(OpOf("AssignSum")).Word(G(0)).Word(-0x10000000).Word(3));
    EXPECT_EQ(second.t.boxes.shown.size(), 1u);
    EXPECT_EQ(second.m().globals[0], 13) << "the sum step runs after the failed store";
}

TEST(VariableCommands, AssignRandomAndVersion) {
    ScriptRun r;
    // A known state makes the first draw predictable.
    r.m().randomState = 0;
    r.Run(Script()
              .Op(OpOf("AssignRandom"))
              .Word(G(0))
              .Word(0x10000)
              .Op(OpOf("AssignRandom"))
              .Word(G(1))
              .Word(1)
              .Op(OpOf("GetSciVersion"))
              .Word(G(2)));
    EXPECT_EQ(r.m().globals[0], 12345);  // n of 0 modulo 65536: the raw 16 bits
    // A range of 1 leaves 0 as the only possible result, whatever was drawn.
    EXPECT_EQ(r.m().globals[1], 0);
    EXPECT_EQ(r.m().globals[2], 0);
}

TEST(VariableCommands, AssignText) {
    struct Row {
        Operand dst;
        const char* text;
        int32_t number;
        const char* str;
    };
    // For a numeric destination the text is read as a decimal number: leading blanks are skipped
    // and reading stops at the first character that does not fit, so " -12x" gives -12. A bad
    // destination is passed over silently here, whereas AddText reports error 4 for it.
    for (auto [dst, text, number, str] : std::initializer_list<Row>{
             {G(0), "300000000", 300000000, ""},  // beyond the immediate range, unclamped
             {G(0), " -12x", -12, ""},
             {S(0), "hello", 0, "hello"},
             {5, "hello", 0, ""},  // no variable: nothing, no error
             {G(32), "7", 0, ""},  // beyond the table: nothing
         }) {
        ScriptRun r;
        r.Run(Script()
                  .Op(OpOf("AssignText"))
                  .Word(dst)
                  .Str(text)
                  .Op(OpOf("Assign"))
                  .Word(G(1))
                  .Word(G(0)));
        EXPECT_EQ(r.m().globals[0], number) << text;
        EXPECT_EQ(r.m().globals[1], number) << "Assign copies the value unchanged";
        EXPECT_EQ(r.Str(0), str) << text;
        EXPECT_FALSE(r.Error()) << text;
    }
    ScriptRun longText;
    longText.Run(Script().Op(OpOf("AssignText")).Word(S(3)).Str(std::string(1500, 'z')));
    // A string variable keeps at most 1023 characters; the rest of the 1500 is cut off without an
    // error.
    EXPECT_EQ(longText.Str(3), std::string(1023, 'z'));
}

TEST(VariableCommands, AddText) {
    struct Row {
        Operand dst;
        const char* text;
        int32_t number;
        const char* str;
        std::optional<int> error;
    };
    // Unlike AssignText, AddText keeps only the low 16 bits of the number it reads, without a
    // sign. So "-1" adds 65535 and "70000" adds 70000 - 65536 = 4464.
    for (auto [dst, text, number, str, error] : std::initializer_list<Row>{
             {G(0), "-1", 65535, "ab", std::nullopt},
             {G(0), "70000", 4464, "ab", std::nullopt},
             {S(0), "cd", 0, "abcd", std::nullopt},
             {3, "1", 0, "ab", 4},
             {G(32), "1", 0, "ab", 4},
         }) {
        ScriptRun r;
        r.m().strings[0].Set("ab");
        r.Run(Script().Op(OpOf("AddText")).Word(dst).Str(text));
        EXPECT_EQ(r.m().globals[0], number) << text;
        EXPECT_EQ(r.Str(0), str) << text;
        EXPECT_EQ(r.Error(), error) << text;
    }
    ScriptRun clamp;
    // 0x0FFFFFF0 + 100 is 0x10000054, just over the range, so the sum is clamped like that of
    // AddTo.
    clamp.m().globals[0] = 0x0FFFFFF0;
    clamp.Run(Script().Op(OpOf("AddText")).Word(G(0)).Str("100"));
    EXPECT_EQ(clamp.m().globals[0], 0x0FFFFFFF);
}

TEST(VariableCommands, MidAndRightText) {
    struct Row {
        const char* name;
        int32_t a, b;  // MidText: start, length; RightText: n (b unused)
        const char* result;
    };
    // Positions count from 0, and a start at or past the end gives an empty text. Numbers are cut
    // to 16 bits first: 0x10002 and 0x10003 act as 2 and 3, and 0x10000 becomes 0. A 0 means the
    // whole rest for the length of MidText but nothing at all for RightText.
    for (auto [name, a, b, result] : std::initializer_list<Row>{
             {"MidText", 2, 3, "cde"},
             {"MidText", 0, 0, "abcdef"},  // length 0: to the end
             {"MidText", 4, 100, "ef"},
             {"MidText", 6, 2, ""},
             {"MidText", 7, 2, ""},
             {"MidText", 0x10002, 0x10003, "cde"},  // 16-bit fields
             {"RightText", 2, 0, "ef"},
             {"RightText", 6, 0, "abcdef"},
             {"RightText", 60, 0, "abcdef"},
             {"RightText", 0, 0, ""},
             {"RightText", 0x10000, 0, ""},
         }) {
        ScriptRun r;
        r.m().strings[4].Set("abcdef");
        Script s;
        s.Op(OpOf(name)).Word(S(4)).Word(a);
        // RightText has no second number. A word added for it would be taken as the next command.
        if (std::string_view(name) == "MidText") s.Word(b);
        r.Run(s);
        EXPECT_EQ(r.Str(4), result) << name << " " << a << " " << b;
    }
    for (Operand bad : {G(0), 5, S(16)}) {
        ScriptRun mid;
        mid.Run(Script().Op(OpOf("MidText")).Word(bad).Word(0).Word(0));
        EXPECT_EQ(mid.Error(), 4) << std::hex << bad;
        ScriptRun right;
        right.Run(Script().Op(OpOf("RightText")).Word(bad).Word(0));
        EXPECT_EQ(right.Error(), 4) << std::hex << bad;
    }
}

TEST(VariableCommands, CompareTextAndLength) {
    struct Row {
        const char* text;
        const char* with;
        int result;
    };
    // The result is 0 for equal texts, 1 when the variable's text sorts after the given one and 2
    // when it sorts before. Digits are compared as characters, so "10" comes before "9".
    for (auto [text, with, result] : std::initializer_list<Row>{
             {"apple", "apple", 0}, {"apple", "banana", 2}, {"pear", "apple", 1}, {"10", "9", 2}}) {
        ScriptRun r;
        r.m().strings[1].Set(text);
        r.Run(Script()
                  .Op(OpOf("CompareText"))
                  .Word(L(0))
                  .Word(S(1))
                  .Str(with)
                  .Op(OpOf("TextLength"))
                  .Word(G(3))
                  .Word(S(1)));
        EXPECT_EQ(r.m().tasks[0].vars[0], result) << text << " " << with;
        EXPECT_EQ(r.m().globals[3], int32_t(std::string_view(text).size())) << text;
    }
    struct Bad {
        Operand dst, str;
    };
    // Each row has one bad operand and one good one, so a check left out for either side would
    // show. A global is not accepted where a text is read.
    for (auto [dst, str] :
         std::initializer_list<Bad>{{5, S(1)}, {G(0), G(1)}, {G(0), S(16)}, {G(32), S(1)}}) {
        ScriptRun c;
        c.Run(Script().Op(OpOf("CompareText")).Word(dst).Word(str).Str("x"));
        EXPECT_EQ(c.Error(), 4) << std::hex << dst << " " << str;
        ScriptRun l;
        l.Run(Script().Op(OpOf("TextLength")).Word(dst).Word(str));
        EXPECT_EQ(l.Error(), 4) << std::hex << dst << " " << str;
    }
}

TEST(VariableCommands, DateAndTimeTexts) {
    struct Row {
        const char* name;
        int32_t style;
        std::string text;
    };
    // Style 0 gives the form with slashes and colons; the rows with 1, 2 and -1 show that other
    // values give the second form. One-digit parts are padded with a blank. The combined text puts
    // two blanks between date and time in style 0 but one in the other form, and the padding of
    // the hour adds one more. Some literals are split because a hex escape takes in every hex
    // digit that follows: "\x95b" written in one piece would be a single escape.
    for (auto [name, style, text] : std::initializer_list<Row>{
             {"GetDateText", 0, "2001/ 3/ 5"},
             {"GetDateText", 1, "2001\x94N 3\x8c\x8e 5\x93\xfa"},
             {"GetTimeText", 0, " 9: 7:30"},
             {"GetTimeText", -1,
              " 9\x8e\x9e 7\x95\xaa"
              "30\x95"
              "b"},
             {"GetDateTimeText", 0, "2001/ 3/ 5   9: 7:30"},
             {"GetDateTimeText", 2,
              "2001\x94N 3\x8c\x8e 5\x93\xfa  9\x8e\x9e 7\x95\xaa"
              "30\x95"
              "b"},
         }) {
        ScriptRun r;
        // A fixed local time makes the texts repeatable, and its one-digit month, day, hour and
        // minute bring out the padding.
        r.t.clock.local = LocalTime{2001, 3, 5, 9, 7, 30, 1};
        r.Run(Script().Op(OpOf(name)).Word(S(6)).Word(style));
        EXPECT_EQ(r.Str(6), text) << name << " " << style;
    }
    for (const char* name : {"GetDateText", "GetTimeText", "GetDateTimeText"}) {
        ScriptRun r;
        r.Run(Script().Op(OpOf(name)).Word(G(0)).Word(0));
        EXPECT_EQ(r.Error(), 4) << name;
    }
}

TEST(VariableCommands, ExpandTextVar) {
    ScriptRun r;
    r.m().globals[3] = 12;
    // The markers carry a two-digit index: #G03 is replaced by the value of global 3 and #S01 by
    // the text of string 1.
    r.m().strings[0].Set("Day #G03 of #S01");
    r.m().strings[1].Set("May");
    r.m().strings[2].Set("keep #S02");
    r.Run(Script()
              .Op(OpOf("ExpandTextVar"))
              .Word(S(5))
              .Word(S(0))
              .Op(OpOf("ExpandTextVar"))
              .Word(S(2))
              .Word(S(2)));
    EXPECT_EQ(r.Str(5), "Day 12 of May");
    EXPECT_EQ(r.Str(2), "") << "expanding into itself clears the variable first";
    // Both operands have to be valid string variables; the rows break the destination once and the
    // source twice.
    for (auto [dst, src] : std::initializer_list<std::pair<Operand, Operand>>{
             {G(0), S(0)}, {S(0), 5}, {S(0), S(16)}}) {
        ScriptRun bad;
        bad.Run(Script().Op(OpOf("ExpandTextVar")).Word(dst).Word(src));
        EXPECT_EQ(bad.Error(), 4) << std::hex << dst << " " << src;
    }
}

TEST(VariableCommands, BitOperations) {
    struct Row {
        const char* name;
        int32_t start, n, result;
    };
    // Bit results are not clamped as in arithmetic. A result that is not negative keeps its low 28
    // bits, so 1 shifted left by 28 becomes 0. A negative one is stored only if it lies above
    // -0x10000000, and otherwise the variable stays as it was. ShiftRight keeps the sign, so -8 by
    // 1 gives -4.
    for (auto [name, start, n, result] : std::initializer_list<Row>{
             {"SetBit", 0, 3, 8},
             {"SetBit", 0, 35, 8},  // n AND 31
             {"SetBit", 0, 28, 0},  // bit 28 cannot be kept
             {"SetBit", 0, 31, 0},  // -2147483648 is no number operand: unchanged
             {"SetBit", -1, 31, -1},
             {"ClearBit", 15, 0, 14},
             {"ClearBit", -1, 0, -2},
             {"ShiftRight", -8, 1, -4},
             {"ShiftRight", 256, 4, 16},
             {"ShiftLeft", 3, 2, 12},
             {"ShiftLeft", 1, 28, 0},            // 0x10000000 keeps its low 28 bits
             {"ShiftLeft", 0x0FFFFFFF, 4, -16},  // bit 31 set: a negative number
             {"AndWith", 0x0F0F, 0x00FF, 0x000F},
             {"OrWith", 0x0F00, 0x00F0, 0x0FF0},
             {"XorWith", 0x0FF0, 0x0F0F, 0x00FF},
             {"XorWith", -1, 0x0FFFFFFF, -0x10000000 + 0},  // r <= -0x10000000: unchanged
         }) {
        ScriptRun r;
        r.m().globals[0] = start;
        r.Run(Script().Op(OpOf(name)).Word(G(0)).Word(n));
        // -0x10000000 can never be stored by these commands, so the table uses it to mark a row
        // that must leave the start value alone: -1 XOR 0x0FFFFFFF gives exactly that number.
        int32_t expected = result == -0x10000000 ? start : result;
        EXPECT_EQ(r.m().globals[0], expected) << name << " " << start << " " << n;
        EXPECT_FALSE(r.Error()) << name;
    }
}

TEST(VariableCommands, BitOperationErrors) {
    struct Row {
        Operand v;
        int32_t n;
        int error;
    };
    for (const char* name :
         {"SetBit", "ClearBit", "ShiftRight", "ShiftLeft", "AndWith", "OrWith", "XorWith"}) {
        // A negative second operand gives error 5 for all seven commands, the three logical ones
        // included. A first operand that is no numeric variable gives error 4.
        for (auto [v, n, error] :
             std::initializer_list<Row>{{G(0), -1, 5}, {S(0), 1, 4}, {7, 1, 4}, {L(32), 1, 4}}) {
            ScriptRun r;
            r.Run(Script().Op(OpOf(name)).Word(v).Word(n));
            EXPECT_EQ(r.Error(), error) << name << " " << std::hex << v << " " << n;
        }
    }
}

TEST(VariableCommands, TestBit) {
    struct Row {
        int32_t value, n;
        Operand dst;
        int32_t stored;
        std::optional<int> error;
    };
    // The number 8 has only bit 3 set. Bit numbers are taken AND 31, so 35 also tests bit 3, while
    // a negative one is refused with error 5 before anything is stored.
    for (auto [value, n, dst, stored, error] : std::initializer_list<Row>{
             {8, 3, G(1), 1, std::nullopt},
             {8, 2, G(1), 0, std::nullopt},
             {8, 35, G(1), 1, std::nullopt},
             {8, 3, 5, -99, std::nullopt},  // a destination that is no variable is ignored
             {8, 3, G(40), -99, std::nullopt},
             {8, -1, G(1), -99, 5},
         }) {
        ScriptRun r;
        r.m().globals[0] = value;
        // A value that TestBit never stores, so finding -99 afterwards proves that global 1 was
        // not written.
        r.m().globals[1] = -99;
        r.Run(Script().Op(OpOf("TestBit")).Word(G(0)).Word(n).Word(dst));
        EXPECT_EQ(r.m().globals[1], stored) << value << " " << n;
        EXPECT_EQ(r.m().globals[0], value);
        EXPECT_EQ(r.Error(), error) << value << " " << n;
    }
    ScriptRun bad;
    bad.Run(Script().Op(OpOf("TestBit")).Word(S(0)).Word(1).Word(G(1)));
    EXPECT_EQ(bad.Error(), 4);
}

TEST(VariableCommands, ValueStack) {
    ScriptRun r;
    Script s;
    // The loop pushes 1 to 80 and so fills the stack exactly; no error may occur yet.
    s.Op(OpOf("LoopStart")).Word(80);
    s.Op(OpOf("AddTo")).Word(G(0)).Word(1);
    s.Op(OpOf("PushValue")).Word(G(0));
    s.Op(OpOf("LoopEnd"));
    s.Op(OpOf("PopValue")).Word(L(1));
    s.Op(OpOf("PopValue")).Word(5);      // no variable: nothing is taken off
    s.Op(OpOf("PopValue")).Word(G(40));  // beyond the table: the same
    // Takes 79. If either of the two pops with a bad destination had removed an entry, a smaller
    // number would arrive here.
    s.Op(OpOf("PopValue")).Word(L(2));
    s.Op(OpOf("PushValue")).Word(L(2));
    s.Op(OpOf("PushValue")).Word(L(2));
    // Two entries were taken off and two put back, so the stack is full again at 80. This push
    // must fail with error 1 and leave the count unchanged.
    s.Op(OpOf("PushValue")).Word(L(2));  // the 81st entry
    r.Run(s);
    EXPECT_EQ(r.m().tasks[0].vars[1], 80);
    EXPECT_EQ(r.m().tasks[0].vars[2], 79);
    EXPECT_EQ(r.Error(), 1);
    EXPECT_EQ(r.m().tasks[0].valueCount, 80);

    ScriptRun empty;
    // Popping from an empty stack is error 2, not the error 1 of a full one.
    empty.Run(Script().Op(OpOf("PopValue")).Word(G(0)));
    EXPECT_EQ(empty.Error(), 2);
}
