/*
 * Checks the disassembler against exact expected listings and by a round trip, in which a block is
 * turned into text, assembled again and compared byte for byte. The round trip accepts any listing
 * that keeps the bytes, so the exact listings and the search for ".byte" are what show that
 * commands are really decoded. Blocks come from assembled sources, from literal bytes and from a
 * seeded generator that mixes noise with commands of the table. Both directions must be given the
 * same code page, since texts pass through UTF-8 on the way.
 */
#include "tools/lib/disassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/unit/tools/byte_dump.h"
#include "tools/lib/assembler.h"
#include "vm/command_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Disassembles and assembles again; the bytes must come back unchanged.
void ExpectRoundTrip(const Bytes& block, int codepage, const std::string& what) {
    // The code page has to reach both sides: it decides how text bytes become UTF-8 and how the
    // assembler turns them back.
    DisassembleOptions d;
    d.codepage = codepage;
    std::string text = Disassemble(block, d);
    AssembleOptions a;
    a.codepage = codepage;
    AssembleResult r = Assemble(text, a);
    // The streamed message is evaluated only when the check fails, so errors[0] is read only for a
    // result that is not ok. A failed ASSERT returns from this helper alone; a caller that wants
    // to stop must ask HasFatalFailure().
    ASSERT_TRUE(r.ok()) << what << ": " << r.errors[0] << "\n" << text;
    ASSERT_EQ(Dump(r.bytes), Dump(block)) << what << "\n" << text;
}

// Label names do not survive in the bytes, so "start" and "end" come back named after their
// offsets. The commands take 10 + 6 + 10 + 2 + 14 + 20 + 14 + 26 + 10 + 16 + 10 + 6 = 144 bytes,
// hence L_0090 for a label behind the last one. A command given by number, 0x0730, stays a number.
TEST(Disassembler, WritesCommandsOperandsAndLabels) {
    Bytes block = AssembleOrDie(
        "start:\n"
        "    Assign g3, -5\n"
        "    LoopStart 3\n"
        "    AddTo t1, s2\n"
        "    LoopEnd\n"
        "    JumpIfLess g3, 100, start\n"
        "    ShowText 1, 0, \"你好\\n#G03\"\n"
        "    ShowText 1, 0, s2\n"
        "    StartCursorClickWait 1, 0, 2, 0, 0, \"▼▽\"\n"
        "    Assign 0x00000007, 0x10030000\n"
        "    0x0730 1, g2, \"a.arc\"\n"
        "    JumpBlock 1, 0\n"
        "    Jump end\n"
        "end:\n");
    std::string text = Disassemble(block);
    const char* expected =
        "L_0000:\n"
        "    Assign g3, -5\n"
        "    LoopStart 3\n"
        "    AddTo t1, s2\n"
        "    LoopEnd\n"
        "    JumpIfLess g3, 100, L_0000\n"
        "    ShowText 1, 0, \"你好\\n#G03\"\n"
        "    ShowText 1, 0, s2\n"
        "    StartCursorClickWait 1, 0, 2, 0, 0, \"▼▽\"\n"
        "    Assign 0x00000007, 0x10030000\n"
        "    0x0730 1, g2, \"a.arc\"\n"
        "    JumpBlock 1, 0\n"
        "    Jump L_0090\n"
        "L_0090:\n";
    EXPECT_EQ(text, expected);
}

TEST(Disassembler, WritesBytesThatAreNotCommandsAsData) {
    struct Case {
        Bytes block;
        const char* text;
    };
    // Opcodes are two bytes, low byte first. In the second row 0x0211 is no command, so its two
    // bytes become data and decoding resumes at 0x0005, Yield. In the third, Wait needs four
    // operand bytes and only two are left, so the opcode goes out as data along with them. A
    // single byte is too short for an opcode.
    const Case cases[] = {
        {{0x00, 0x0A}, "    .byte 0x00, 0x0A\n"},                          // group 10
        {{0x11, 0x02, 0x05, 0x00}, "    .byte 0x11, 0x02\n    Yield\n"},   // a hole in group 2
        {{0x02, 0x00, 0xAA, 0xBB}, "    .byte 0x02, 0x00, 0xAA, 0xBB\n"},  // Wait cut short
        {{0x00, 0x05, 'a', 'b'}, "    .byte 0x00, 0x05, 0x61, 0x62\n"},    // no NUL
        {{0x01}, "    .byte 0x01\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Disassemble(c.block), c.text) << Dump(c.block);
}

TEST(Disassembler, BreaksDataWhereALabelStarts) {
    // Jump to offset 8, inside bytes that are not commands.
    Bytes block = {0x10, 0x00, 0x08, 0x00, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE};
    // The Jump fills bytes 0 to 5 and the data bytes 6 to 9. A label can stand only between lines,
    // so the data is split after two bytes to give offset 8 a line of its own.
    EXPECT_EQ(Disassemble(block),
              "    Jump L_0008\n"
              "    .byte 0xEE, 0xEE\n"
              "L_0008:\n"
              "    .byte 0xEE, 0xEE\n");
}

TEST(Disassembler, LeavesTargetsInsideACommandAsNumbers) {
    // The first Jump covers bytes 0 to 5, so offset 3 lies among its own operand bytes, where no
    // line starts and no label can be placed. The two StartTaskAt lines differ only in their
    // second operand: with 255 the last one is written as a label of this block, with 0 it stays a
    // plain number.
    Bytes block = AssembleOrDie("Jump 3\nYield\nStartTaskAt 1, 0, 0\nStartTaskAt 1, 255, 0\n");
    EXPECT_EQ(Disassemble(block),
              "L_0000:\n"
              "    Jump 3\n"
              "    Yield\n"
              "    StartTaskAt 1, 0, 0\n"
              "    StartTaskAt 1, 255, L_0000\n");
}

TEST(Disassembler, WritesOffsetsOnRequest) {
    DisassembleOptions options;
    options.offsets = true;
    std::string text = Disassemble(AssembleOrDie("Wait 1\nYield\n"), options);
    // Wait is a two-byte opcode and a four-byte operand, so Yield starts at offset 6.
    EXPECT_NE(text.find("; 0x0006"), std::string::npos) << text;
}

// One title in a block's code page and the quoted UTF-8 text it must turn into, quotes and escapes
// included.
struct QuoteCase {
    int codepage;
    Bytes text;  // the bytes of a window title
    const char* quoted;
};

TEST(Disassembler, ConvertsTextsBackToUtf8AndEscapesTheRest) {
    // Bytes that form no character in the code page become \x escapes, and the byte after them is
    // kept apart: 0x81 0x20 gives \x81 and a plain space. In "\xFFa" the letter is a hex digit
    // too, so the round trip below holds only if an escape takes exactly two digits.
    const QuoteCase cases[] = {
        {936, {0xC4, 0xE3, 0xBA, 0xC3}, "\"你好\""},
        {932, {0x93, 0xFA, 0x96, 0x7B}, "\"日本\""},
        {932, {0xB1}, "\"ｱ\""},
        {932, {'\\', '"', '\n', '\t', 0x01, 0x7F}, "\"\\\\\\\"\\n\\t\\x01\\x7F\""},
        {936, {0xFF, 'a'}, "\"\\xFFa\""},
        {936, {0x81}, "\"\\x81\""},         // a lead byte at the end
        {936, {0x81, 0x20}, "\"\\x81 \""},  // a lead byte without its trail byte
        {932, {0xA0}, "\"\\xA0\""},
    };
    for (const QuoteCase& c : cases) {
        // SetWindowTitle, opcode 0x0500 with the low byte first; its one operand is the text up to
        // a NUL.
        Bytes block = {0x00, 0x05};
        block.insert(block.end(), c.text.begin(), c.text.end());
        block.push_back(0);
        DisassembleOptions options;
        options.codepage = c.codepage;
        std::string expected = std::string("    SetWindowTitle ") + c.quoted + "\n";
        EXPECT_EQ(Disassemble(block, options), expected) << Dump(c.text);
        ExpectRoundTrip(block, c.codepage, Dump(c.text));
    }
}

TEST(Disassembler, RoundTripsHandWrittenScripts) {
    const char* scripts[] = {
        // compute, loop, message box
        "    Assign g0, 0\n"
        "    LoopStart 10\n"
        "    AddTo g0, 3\n"
        "    LoopEnd\n"
        "    JumpIfGreater g0, 20, big\n"
        "    ShowValueBox \"small\", g0\n"
        "    EndTask\n"
        "big:\n"
        "    ShowValueBox \"结果\", g0\n"
        "    EndAllTasks\n",
        // tables and work data between commands
        "    CallTable g1, table\n"
        "    EndTask\n"
        "table: .dword one, two\n"
        "one: Return\n"
        "two: Return\n"
        "    .string \"data\"\n"
        "    .byte 0, 1, 2, 0xFF\n"
        "    .word 0x020B\n",
        // strings, texts and marks of every form
        "    SetWindowTitle \"标题 \\x81\\x40 \\\\ \\\"q\\\"\"\n"
        "    ShowText 0, 0, \"#S01 ends\\n\"\n"
        "    ShowText 0, 0, g2\n"
        "    StartCursorClickWait 0, 0, 1, 2, 3, \"ab\"\n"
        "    StartCursorClickWait 0, 0, 1, 2, 3, \"\\x81\\x00\\xFE\\x20\"\n"
        "    ReadRegistryBinary \"key\", 1, 2, 3\n"
        "    RunMenuPair g1, t2, s3\n"
        "    SetEventTrap handler\n"
        "handler: ClearEventTrap\n",
    };
    // Only the bytes are compared, not the listing with the source: label names are lost, and a
    // table or loose string may be listed in another form with the same bytes.
    for (const char* source : scripts) {
        Bytes block = AssembleOrDie(source);
        ExpectRoundTrip(block, 936, source);
    }
}

// The engine tells a text from an operand word, and a mark's one-byte from its
// two-byte characters, by the first byte; the edges of those ranges.
TEST(Disassembler, RoundTripsTheEdgesOfTextAndMarkBytes) {
    for (int first : {0x00, 0x1F, 0x20, 0x7F, 0x80, 0x81, 0xEA, 0xEB, 0xFE, 0xFF}) {
        // ShowText with two operand words, 1 and 2, then the byte under test. Taken as a text, it
        // runs to the final 0; taken as an operand word, it uses up 0x41 0x42 0x43 and leaves the
        // 0 over. Both readings must give the same bytes back.
        Bytes text = {0x00, 0x02, 1, 0, 0, 0, 2, 0, 0, 0, uint8_t(first), 0x41, 0x42, 0x43, 0};
        ExpectRoundTrip(text, 936, "ShowText starting with " + std::to_string(first));
        Bytes mark = {0x0B, 0x02};
        for (int i = 0; i < 20; ++i) mark.push_back(0);
        // Five operand words precede the mark. A first byte that stands alone is followed by the
        // pair 0x81 0x40, while one that opens a two-byte character takes the 0x81 with it and
        // shifts the pairing of the rest.
        mark.insert(mark.end(), {uint8_t(first), 0x81, 0x40, 0x81, 0x40});
        ExpectRoundTrip(mark, 936, "mark starting with " + std::to_string(first));
    }
}

// Random blocks: half pure noise, half built from commands of the table with
// random operands, so both the data path and every operand layout are hit.
Bytes RandomBlock(std::mt19937& rng, bool fromTable) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 200);
    Bytes b;
    if (!fromTable) {
        int n = length(rng);
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(byte(rng)));
        return b;
    }
    auto commands = AllCommands();
    // The upper bound is inclusive, hence the minus one; the table must not be empty.
    std::uniform_int_distribution<size_t> pick(0, commands.size() - 1);
    int count = length(rng) / 10;
    for (int k = 0; k < count; ++k) {
        const CommandInfo& c = commands[pick(rng)];
        b.push_back(uint8_t(c.opcode));
        b.push_back(uint8_t(c.opcode >> 8));
        for (OperandLayout kind : c.operands) {
            const OperandLayout layout = StoredAs(kind);
            // StoredAs maps an operand's kind to how it lies in the block, and the length follows
            // from that: 0 to 5 bytes for strings and texts, 2 to 4 for marks, otherwise a
            // four-byte word.
            int n = layout == OperandLayout::STR || layout == OperandLayout::TEXT ? byte(rng) % 6
                    : layout == OperandLayout::MARK ? 2 + byte(rng) % 3
                                                    : 4;
            for (int i = 0; i < n; ++i) {
                // Mostly words near the variable ranges and small offsets.
                int v = byte(rng);
                // Byte 3 is the top byte of a word stored low byte first. It is 0x10 at least half
                // the time, giving values such as 0x10xxxxxx.
                if (i == 3 && n == 4) v = byte(rng) % 2 ? 0x10 : v;
                b.push_back(uint8_t(v));
            }
            // About one string in four gets no NUL, so it runs on into the next command or off the
            // end of the block.
            if (layout == OperandLayout::STR || layout == OperandLayout::TEXT)
                if (byte(rng) % 4) b.push_back(0);
        }
        if (byte(rng) % 8 == 0) b.push_back(uint8_t(byte(rng)));  // junk between commands
    }
    return b;
}

TEST(Disassembler, RoundTripsRandomBlocks) {
    // A fixed seed makes a failing block come back on the next run, so the number in the message
    // is enough to find it.
    std::mt19937 rng(20240601);
    for (int i = 0; i < 400; ++i) {
        Bytes block = RandomBlock(rng, i % 2 == 1);
        // Source and code page vary independently: of each four blocks, 0 and 2 are noise, 1 and 3
        // come from the table, the first two use 936 and the last two 932.
        int codepage = i % 4 < 2 ? 936 : 932;
        ExpectRoundTrip(block, codepage, "block " + std::to_string(i));
        // The ASSERT inside ExpectRoundTrip left only that function; without this the loop would
        // go on after a failure.
        if (HasFatalFailure()) return;
    }
}

TEST(Disassembler, RoundTripsEveryCommandOfTheTable) {
    for (const CommandInfo& c : AllCommands()) {
        Bytes block = {uint8_t(c.opcode), uint8_t(c.opcode >> 8)};
        for (OperandLayout kind : c.operands) {
            // The smallest valid operand of each layout: a terminated string, a mark of two
            // one-byte characters, which takes no NUL, or the word 0x10000003.
            const OperandLayout layout = StoredAs(kind);
            if (layout == OperandLayout::STR || layout == OperandLayout::TEXT)
                block.insert(block.end(), {'o', 'k', 0});
            else if (layout == OperandLayout::MARK)
                block.insert(block.end(), {'<', '>'});
            else
                block.insert(block.end(), {3, 0, 0, 0x10});
        }
        std::string text = Disassemble(block);
        // The round trip would also pass if the whole command were written as data, so this asks
        // for a real decoding first.
        EXPECT_EQ(text.find(".byte"), std::string::npos) << c.name << ": " << text;
        ExpectRoundTrip(block, 936, std::string(c.name));
    }
}

}  // namespace
