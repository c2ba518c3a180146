/*
 * Feeds short source texts to the assembler and compares the bytes, or the fault messages, that
 * come back. The expected streams are put together by hand from four small byte builders, so they
 * do not depend on the assembler's own encoding code. Most tests are tables of cases run through
 * one loop, with the case's source streamed into the failure message. The last table check takes
 * its cases from the command table itself and derives both the source and the expected size from
 * each row's operand layouts.
 */
#include "tools/lib/assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/tools/byte_dump.h"
#include "vm/command_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, the order in which operand words stand in the stream: 0x10000003 gives 03 00 00
// 10.
Bytes Le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Op(uint16_t opcode) {
    return {uint8_t(opcode), uint8_t(opcode >> 8)};
}
// The added NUL is part of the encoding, so an empty string still takes one byte. Operands stored
// without a terminator, such as the two characters of StartCursorClickWait, are written as plain
// byte lists in the cases instead.
Bytes Str(std::string_view s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

struct EncodeCase {
    const char* source;
    Bytes expected;
};

// Variables are words with the kind in the high half and the index in the low half: g from
// 0x10000000, t from 0x10010000, s from 0x10020000, so t40 is 0x10010028. Labels stand for byte
// offsets from the start of the output, which is why `10-here` gives 10 when `here` is at 0. No
// options are passed, so texts are converted to code page 936, and "▼▽" becomes A8 8B A8 8C.
TEST(Assembler, EncodesEveryOperandKind) {
    const EncodeCase cases[] = {
        {"Wait 100", Cat({Op(0x0002), Le32(100)})},
        {"Wait -5", Cat({Op(0x0002), Le32(uint32_t(-5))})},
        {"Wait 0x1F", Cat({Op(0x0002), Le32(0x1F)})},
        {"Wait 268435455", Cat({Op(0x0002), Le32(0x0FFFFFFF)})},
        // Raw words outside the immediate range, for tests of invalid operands.
        {"Wait 0x10030000", Cat({Op(0x0002), Le32(0x10030000)})},
        {"Wait -0x10000000", Cat({Op(0x0002), Le32(0xF0000000)})},
        {"Wait 4294967295", Cat({Op(0x0002), Le32(0xFFFFFFFF)})},
        {"Assign g3, 5", Cat({Op(0x0100), Le32(0x10000003), Le32(5)})},
        {"Assign t5, g0", Cat({Op(0x0100), Le32(0x10010005), Le32(0x10000000)})},
        {"Assign s2, s15", Cat({Op(0x0100), Le32(0x10020002), Le32(0x1002000F)})},
        {"Assign g65535, t40", Cat({Op(0x0100), Le32(0x1000FFFF), Le32(0x10010028)})},
        {"Assign 0x00000005, 1", Cat({Op(0x0100), Le32(5), Le32(1)})},
        {"Assign\tg1 ,  2  ", Cat({Op(0x0100), Le32(0x10000001), Le32(2)})},
        {"SetWindowTitle \"ab\"", Cat({Op(0x0500), Str("ab")})},
        {"SetWindowTitle \"\"", Cat({Op(0x0500), Str("")})},
        {R"(SetWindowTitle "a\n\t\\\"\x7F\xff\r")", Cat({Op(0x0500), Str("a\n\t\\\"\x7F\xFF\r")})},
        {"SetWindowTitle \"x;y#z\" ; comment", Cat({Op(0x0500), Str("x;y#z")})},
        {"ShowMessageBox \"c\", \"t\"", Cat({Op(0x0585), Str("c"), Str("t")})},
        {"CallTable 2, 0x40", Cat({Op(0x0022), Le32(2), Le32(0x40)})},
        {"RunChoiceMenu g4", Cat({Op(0x048F), Le32(0x10000004)})},
        {"ShowText 1, 0, \"Hi\"", Cat({Op(0x0200), Le32(1), Le32(0), Str("Hi")})},
        {"ShowText 1, 0, s3", Cat({Op(0x0200), Le32(1), Le32(0), Le32(0x10020003)})},
        {"ShowText 1, 0, 7", Cat({Op(0x0200), Le32(1), Le32(0), Le32(7)})},
        {"StartCursorClickWait 1, 2, 3, 4, 5, \"<>\"",
         Cat({Op(0x020B), Le32(1), Le32(2), Le32(3), Le32(4), Le32(5), {'<', '>'}})},
        {"StartCursorClickWait 1, 2, 3, 4, 5, \"\\x81\\x40a\"",
         Cat({Op(0x020B), Le32(1), Le32(2), Le32(3), Le32(4), Le32(5), {0x81, 0x40, 'a'}})},
        {"StartCursorClickWait 1, 2, 3, 4, 5, \"▼▽\"",
         Cat({Op(0x020B), Le32(1), Le32(2), Le32(3), Le32(4), Le32(5), {0xA8, 0x8B, 0xA8, 0x8C}})},
        // The second row of a name that occurs twice is reached by its number.
        {"0x0382 1, 2, 3", Cat({Op(0x0382), Le32(1), Le32(2), Le32(3)})},
        {"SetBitmapOrigin 1, 2, 3", Cat({Op(0x0380), Le32(1), Le32(2), Le32(3)})},
        // Numbers outside the table take their operands as written.
        {"0x0A00", Op(0x0A00)},
        {"0x0211 g1, \"x\", -1", Cat({Op(0x0211), Le32(0x10000001), Str("x"), Le32(0xFFFFFFFF)})},
        {".byte 1, 0xFF, -1, -128", {1, 0xFF, 0xFF, 0x80}},
        {".word 0x1234, -2, 65535", {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}},
        {".dword 0x12345678, -1, g2", Cat({Le32(0x12345678), Le32(0xFFFFFFFF), Le32(0x10000002)})},
        {".string \"ab\"", Str("ab")},
        {".bytes \"ab\\0c\"", {'a', 'b', 0, 'c'}},
        {"here: .dword here+4, here-0, 10-here, here", Cat({Le32(4), Le32(0), Le32(10), Le32(0)})},
        {"a: b: EndTask", Op(0x0001)},
        {"  ; only a comment", {}},
        {"# another comment", {}},
    };
    for (const EncodeCase& c : cases) {
        AssembleResult r = Assemble(c.source);
        // Stops the test at the first source that fails, since its bytes would mean nothing. The
        // message looks at errors[0] only if the list has an entry.
        ASSERT_TRUE(r.ok()) << c.source << ": " << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(Dump(r.bytes), Dump(c.expected)) << c.source;
    }
}

// An opcode takes 2 bytes and each number or label operand 4, which gives the offsets noted beside
// the source. `bottom` is used before it is defined and resolves to 6 + 2 + 6 + 6 = 20; `middle+2`
// is 6 + 2 = 8.
TEST(Assembler, LabelsResolveForwardAndBackward) {
    AssembleResult r = Assemble(
        "top:\n"
        "    Jump bottom\n"    // 0: 6 bytes
        "middle: Yield\n"      // 6: 2 bytes
        "    Jump top\n"       // 8
        "    Call middle+2\n"  // 14
        "bottom:\n"            // 20
        "    JumpIfEqual g1, 3, middle\n");
    ASSERT_TRUE(r.ok()) << r.errors[0];
    Bytes expected = Cat({Op(0x0010), Le32(20), Op(0x0005), Op(0x0010), Le32(0), Op(0x0020),
                          Le32(8), Op(0x0080), Le32(0x10000001), Le32(3), Le32(6)});
    EXPECT_EQ(Dump(r.bytes), Dump(expected));
}

// The mark and the carriage returns must leave no trace in the output. `l` is therefore at 6,
// right after the 2 + 4 bytes of Wait, and the jump to itself carries 6.
TEST(Assembler, AcceptsWindowsLineEndsAndByteOrderMark) {
    AssembleResult r = Assemble("\xEF\xBB\xBFWait 1\r\nl: Jump l\r\n");
    ASSERT_TRUE(r.ok()) << r.errors[0];
    EXPECT_EQ(Dump(r.bytes), Dump(Cat({Op(0x0002), Le32(1), Op(0x0010), Le32(6)})));
}

struct ErrorCase {
    const char* source;
    const char* message;  // the error must contain this
};

// The inline text cases turn on the first byte of the operand. g32 is 0x10000020, stored as 20 00
// 00 10, and 65 is stored as 41 00 00 00; both begin within 0x20-0xEA, so a reader would take them
// for text. The numbers 7 and s3 begin with 07 and 03 and are accepted in the encoding test. In
// "a\x81" the 0x81 is a lead byte with no trail byte, so it does not count as a second character.
TEST(Assembler, ReportsFaultsWithFileAndLine) {
    const ErrorCase cases[] = {
        {"Asign g1, 2", "game.asm:1: unknown opcode \"Asign\""},
        {"assign g1, 2", "case-sensitive: did you mean Assign?"},
        {"Assign g1", "Assign takes 2 operands (var, operand), found 1"},
        {"Yield 1", "Yield takes 0 operands, found 1"},
        {"Assign g1, 2, 3", "found 3"},
        {"Assign 5, 1", "operand 1 of Assign must be a variable"},
        {"Assign lab, 1\nlab:", "operand 1 of Assign must be a variable"},
        {"Wait \"x\"", "operand 1 of Wait takes a number, variable or label, not a string"},
        {"SetWindowTitle 5", "operand 1 of SetWindowTitle must be a quoted string"},
        {"SetWindowTitle \"a\\0b\"", "holds a NUL"},
        {"ShowText 1, 0, \"\"", "inline text must start with a byte 0x20-0xEA"},
        {"ShowText 1, 0, \"\\x10abc\"", "inline text must start with a byte 0x20-0xEA"},
        {"ShowText 1, 0, g32", "would read as inline text"},
        {"ShowText 1, 0, 65", "would read as inline text"},
        {"StartCursorClickWait 1, 2, 3, 4, 5, \"abc\"", "must be exactly two characters"},
        {"StartCursorClickWait 1, 2, 3, 4, 5, \"a\"", "must be exactly two characters"},
        {"StartCursorClickWait 1, 2, 3, 4, 5, \"a\\x81\"", "must be exactly two characters"},
        {"StartCursorClickWait 1, 2, 3, 4, 5, \"\\x10a\"", "must start with a byte 0x20-0xFE"},
        {"StartCursorClickWait 1, 2, 3, 4, 5, 7", "quoted string of two characters"},
        {"Jump nowhere", "game.asm:1: unknown label nowhere"},
        {"a:\nYield\na: Yield", "game.asm:3: duplicate label a (first defined on line 1)"},
        {"g3: Yield", "\"g3\" cannot be a label name"},
        {"SetWindowTitle \"\\q\"", "bad escape \\q"},
        {"SetWindowTitle \"\\x4\"", "\\x needs two hex digits"},
        {"SetWindowTitle \"abc", "unterminated string"},
        {"SetWindowTitle \"a\\\"", "unterminated string"},
        {"Wait 0x100000000", "bad number \"0x100000000\""},
        {"Wait 12ab", "bad number \"12ab\""},
        {"Wait 0x", "bad number"},
        {"Wait 1 + g2", "a variable cannot take part in arithmetic"},
        {"Wait -4294967295", "does not fit in 32 bits"},
        {"Assign g65536, 1", "variable index of g65536 is above 65535"},
        {"Assign g1 2", "expected ',' before '2'"},
        {"Assign g1,, 2", "operand 2: missing"},
        {"Wait 1,", "operand 2: missing"},
        {"Wait -", "must follow the sign"},
        {".byte 256", "value 256 does not fit in 8 bits"},
        {".byte -129", "does not fit in 8 bits"},
        {".word 65536", "does not fit in 16 bits"},
        {".word g1", "must be a number or label"},
        {".byte", ".byte needs at least one value"},
        {".string 5", ".string takes one quoted string"},
        {".bytes \"a\", \"b\"", ".bytes takes one quoted string"},
        {".align 4", "unknown directive .align"},
        {"0x10000", "opcode 0x10000 is above 0xFFFF"},
        {"Wait @", "unexpected character '@'"},
        {"\"text\"", "expected an opcode"},
        {"SetWindowTitle \"\xff\"", "not valid UTF-8"},
        {"SetWindowTitle \"😀\"", "character U+1F600 \"😀\" is not in code page 936"},
    };
    for (const ErrorCase& c : cases) {
        AssembleOptions options;
        // The name shows up in front of the line number, as in "game.asm:1:", which some of the
        // expected messages include.
        options.fileName = "game.asm";
        AssembleResult r = Assemble(c.source, options);
        ASSERT_FALSE(r.ok()) << c.source;
        // A source with a fault yields no bytes at all, not the part that was assembled before it.
        EXPECT_TRUE(r.bytes.empty()) << c.source;
        // Only the first error is compared, so each case must report the fault it is about before
        // any other.
        EXPECT_NE(r.errors[0].find(c.message), std::string::npos)
            << c.source << "\n  got: " << r.errors[0] << "\n  want: " << c.message;
    }
}

// One fault must not hide the next: a bad opcode, a missing operand and an unknown label are all
// reported, in line order, with valid lines between them. The patterns start at the colon and so
// do not depend on the default file name.
TEST(Assembler, ReportsEveryFaultWithItsOwnLine) {
    AssembleResult r = Assemble("Yield\nBogus\nYield\nWait\nJump missing\n");
    // Has to be an ASSERT because the next lines index three entries.
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_NE(r.errors[0].find(":2: unknown opcode"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[1].find(":4: Wait takes 1 operand"), std::string::npos) << r.errors[1];
    EXPECT_NE(r.errors[2].find(":5: unknown label missing"), std::string::npos) << r.errors[2];
}

struct CodePageCase {
    int codepage;
    const char* utf8;
    Bytes bytes;
};

// Uses .bytes because it adds no terminator, so the result is exactly the converted characters.
TEST(Assembler, ConvertsTextsToTheGamesCodePage) {
    const CodePageCase cases[] = {
        {936, "你好", {0xC4, 0xE3, 0xBA, 0xC3}},
        {936, "a中b", {'a', 0xD6, 0xD0, 'b'}},
        {932, "日本", {0x93, 0xFA, 0x96, 0x7B}},
        {932, "ｱ", {0xB1}},
        {932, "\\", {0x5C}},  // ASCII stays ASCII even where the code page has a yen sign
    };
    for (const CodePageCase& c : cases) {
        AssembleOptions options;
        options.codepage = c.codepage;
        // A backslash begins an escape in the assembler's strings, so the one-character backslash
        // case has to be written doubled in the source. The other texts go in as they are.
        AssembleResult r = Assemble(
            std::string(".bytes \"") + (c.utf8[0] == '\\' ? "\\\\" : c.utf8) + "\"", options);
        ASSERT_TRUE(r.ok()) << c.utf8 << ": " << r.errors[0];
        EXPECT_EQ(Dump(r.bytes), Dump(c.bytes)) << c.utf8 << " in " << c.codepage;
    }
    // A character only one of the two code pages has.
    AssembleOptions sjis;
    sjis.codepage = 932;
    AssembleResult r = Assemble("SetWindowTitle \"这\"", sjis);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.errors[0].find("is not in code page 932"), std::string::npos) << r.errors[0];
    // The same text assembles under the default code page, 936, which shows that the error above
    // comes from the code page and not from the source line.
    EXPECT_TRUE(Assemble("SetWindowTitle \"这\"").ok());
}

// Each operand layout in the command table, with a source operand and the
// byte count the layout puts into the stream for it.
struct LayoutSample {
    const char* source;
    size_t bytes;
};

// The sizes leave out the opcode. "abc" counts 4 because of its NUL, while "Hi" is 3 for the same
// reason. "中>" is also 3 but has no NUL: the first character takes two bytes in code page 936 and
// the second takes one. A variable is given where a plain number would be refused.
LayoutSample SampleFor(OperandLayout layout) {
    switch (layout) {
        case OperandLayout::VALUE:
        case OperandLayout::CODE:
        case OperandLayout::BLOCK:
        case OperandLayout::AT:
            return {"7", 4};
        case OperandLayout::VAR:
            return {"g1", 4};
        case OperandLayout::OPERAND:
        case OperandLayout::NAME:
            return {"t2", 4};
        case OperandLayout::WORD:
        case OperandLayout::TABLE:
            return {"0x10", 4};
        case OperandLayout::STR:
        case OperandLayout::SHOWN:
        case OperandLayout::PUT:
            return {"\"abc\"", 4};
        case OperandLayout::TEXT:
            return {"\"Hi\"", 3};
        case OperandLayout::MARK:
            return {"\"中>\"", 3};
    }
    // Reached only for a layout that has no case above. With no default label, a compiler that
    // checks enum switches can point out a layout added without a sample.
    return {"", 0};
}

// Walks the table itself, so a new row is covered without a new case here, as long as its layouts
// have samples.
TEST(Assembler, EveryCommandOfTheTableAssemblesToItsOpcode) {
    for (const CommandInfo& c : AllCommands()) {
        char number[8];
        // "0x", four digits and the NUL take 7 of the 8 bytes.
        std::snprintf(number, sizeof number, "0x%04X", c.opcode);
        // Looking up a name that occurs twice gives one of its rows. When that is not the row at
        // hand, the name would assemble to the other opcode, so the source uses the number, as
        // with 0x0382 beside SetBitmapOrigin at 0x0380.
        bool secondRow = FindCommand(c.name)->opcode != c.opcode;
        std::string source = secondRow ? number : std::string(c.name);
        // Starts with the opcode's 2 bytes. A command of one number and one string then comes to 2
        // + 4 + 4 = 10.
        size_t size = 2;
        for (size_t i = 0; i < c.operands.size(); ++i) {
            LayoutSample s = SampleFor(c.operands[i]);
            source += (i ? ", " : " ") + std::string(s.source);
            size += s.bytes;
        }
        AssembleResult r = Assemble(source);
        ASSERT_TRUE(r.ok()) << source << ": " << r.errors[0];
        ASSERT_GE(r.bytes.size(), 2u) << source;
        EXPECT_EQ(r.bytes[0] | r.bytes[1] << 8, c.opcode) << source;
        // Catches an operand encoded in the wrong layout, which the opcode check alone would let
        // through.
        EXPECT_EQ(r.bytes.size(), size) << source;
    }
}

// The valid source comes first to show that the call returns bytes when nothing is wrong.
// EXPECT_DEATH runs the faulty one in a child process, so the test program itself goes on, and
// matches the message against what the child wrote to stderr.
TEST(AssemblerDeathTest, AssembleOrDieStopsOnAFault) {
    EXPECT_EQ(Dump(AssembleOrDie("Yield")), Dump(Op(0x0005)));
    EXPECT_DEATH(AssembleOrDie("Yeild"), "unknown opcode \"Yeild\"");
}

}  // namespace
