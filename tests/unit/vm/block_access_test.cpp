/*
 * Runs short scripts of block commands and checks the bytes, variables and error code they leave
 * behind. ReadBlock and WriteBlock commands name a slot and a byte offset, here usually the work
 * block in slot 3, while the table commands address the block the script itself is loaded in, in
 * 4-byte entries counted from a base. The error code tells the failures apart: 8 for an empty
 * slot, 5 for a range outside the block and 4 for a table read whose target can't be stored to.
 * Blocks, globals and strings have to be set up before the script runs.
 */
#include <gtest/gtest.h>

#include "tests/unit/vm/vm_test_helpers.h"

namespace {

// A work block of `size` bytes in slot 3, filled with 0xEE so that stray
// writes show.
void PutWorkBlock(Machine& m, uint32_t size) {
    // The block has to be in its slot before the script runs, since a command on an empty slot
    // ends in error 8.
    m.blocks[3] = std::make_unique<PackedBlock>();
    m.blocks[3]->bytes.assign(size, 0xEE);
}

}  // namespace

TEST(BlockAccess, WritesAreLittleEndianAndReadsZeroExtend) {
    ScriptRun r;
    PutWorkBlock(r.m(), 16);
    r.m().globals[0] = -2;  // 0xFFFFFFFE
    // Each write keeps just the low bytes of its value: 0x12345 is stored as 45 23 and 0x1FF as
    // FF. The writes touch bytes 0 to 6, so byte 7 must still hold the fill value.
    r.Run(Script()
              .Op(OpOf("WriteBlockDword"))
              .Word(3)
              .Word(0)
              .Word(G(0))
              .Op(OpOf("WriteBlockWord"))
              .Word(3)
              .Word(4)
              .Word(0x12345)
              .Op(OpOf("WriteBlockByte"))
              .Word(3)
              .Word(6)
              .Word(0x1FF)
              .Op(OpOf("ReadBlockByte"))
              .Word(3)
              .Word(0)
              .Word(G(1))
              .Op(OpOf("ReadBlockWord"))
              .Word(3)
              .Word(1)
              .Word(G(2))
              .Op(OpOf("ReadBlockDword"))
              .Word(3)
              .Word(0)
              .Word(G(3))
              .Op(OpOf("ReadBlockWord"))
              .Word(3)
              .Word(4)
              .Word(L(0))
              .Op(OpOf("ReadBlockDword"))
              .Word(3)
              .Word(3)
              .Word(G(4)));
    const auto& b = r.m().blocks[3]->bytes;
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x45, 0x23, 0xFF, 0xEE}));
    EXPECT_EQ(r.m().globals[1], 0xFE);
    EXPECT_EQ(r.m().globals[2], 0xFFFF);
    EXPECT_EQ(r.m().globals[3], -2);
    EXPECT_EQ(r.m().tasks[0].vars[0], 0x2345);
    // Bytes 3 to 6 are FF 45 23 FF, which read as a signed number is -14465537. Smaller reads are
    // zero-extended instead, so 0xFE at offset 0 gives 254.
    EXPECT_EQ(r.m().globals[4], int32_t(0xFF2345FFu)) << "read as s32, unaligned";
    EXPECT_FALSE(r.Error());
}

TEST(BlockAccess, ReadsClampIntoTheImmediateRange) {
    struct Row {
        uint32_t raw;
        int32_t value;
    };
    // Values are limited to plus or minus 0x0FFFFFFF. The raw value 0x80000000 is negative as a
    // signed number, so it goes to the lower limit and not the upper one.
    for (auto [raw, value] : std::initializer_list<Row>{{0x7FFFFFFF, 0x0FFFFFFF},
                                                        {0x80000000, -0x0FFFFFFF},
                                                        {0x0FFFFFFF, 0x0FFFFFFF},
                                                        {5, 5}}) {
        ScriptRun r;
        PutWorkBlock(r.m(), 8);
        // The bytes are put in directly, without a write command, so that the row tests the read
        // alone.
        for (int i = 0; i < 4; ++i) r.m().blocks[3]->bytes[size_t(i)] = uint8_t(raw >> (8 * i));
        r.Run(Script().Op(OpOf("ReadBlockDword")).Word(3).Word(0).Word(G(0)));
        EXPECT_EQ(r.m().globals[0], value) << std::hex << raw;
    }
}

TEST(BlockAccess, TextsGoWithTheirNulAndStopAtTheBlockEnd) {
    ScriptRun r;
    PutWorkBlock(r.m(), 12);
    r.m().strings[0].Set("hello");
    // With a string operand the command's width no longer matters: the byte write stores all of
    // "hello" and its NUL in bytes 2 to 7, and the dword read takes text up to the NUL. The last
    // read starts at 8 and gets the four bytes that remain.
    r.Run(Script()
              .Op(OpOf("WriteBlockByte"))
              .Word(3)
              .Word(2)
              .Word(S(0))
              .Op(OpOf("ReadBlockDword"))
              .Word(3)
              .Word(2)
              .Word(S(1))
              .Op(OpOf("ReadBlockByte"))
              .Word(3)
              .Word(8)
              .Word(S(2)));  // no NUL before the end
    const auto& b = r.m().blocks[3]->bytes;
    // The length is given explicitly because a string built from the literal alone would stop
    // before the NUL.
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 8), std::string("hello\0", 6));
    EXPECT_EQ(b[8], 0xEE);
    EXPECT_EQ(r.Str(1), "hello");
    EXPECT_EQ(r.Str(2), "\xEE\xEE\xEE\xEE");
    EXPECT_FALSE(r.Error());
}

TEST(BlockAccess, ImmediatesAndInvalidOperandsStoreNothing) {
    ScriptRun r;
    PutWorkBlock(r.m(), 8);
    // None of these operands raises an error. A read into a number, an invalid operand or a
    // missing global is dropped, and the writes go to offsets 0, 1 and 2 so that each outcome can
    // be seen on its own.
    r.Run(Script()
              .Op(OpOf("ReadBlockByte"))
              .Word(3)
              .Word(0)
              .Word(9)
              .Op(OpOf("ReadBlockByte"))
              .Word(3)
              .Word(0)
              .Word(-0x10000000)
              .Op(OpOf("WriteBlockByte"))
              .Word(3)
              .Word(0)
              .Word(-0x10000000)
              .Op(OpOf("ReadBlockByte"))
              .Word(3)
              .Word(0)
              .Word(G(40))
              .Op(OpOf("WriteBlockByte"))
              .Word(3)
              .Word(1)
              .Word(G(40))  // reads as 0
              .Op(OpOf("WriteBlockByte"))
              .Word(3)
              .Word(2)
              .Word(S(16)));  // no text: nothing
    const auto& b = r.m().blocks[3]->bytes;
    EXPECT_EQ(b[0], 0xEE);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 0xEE);
    EXPECT_FALSE(r.Error());
}

TEST(BlockAccess, RangesOutsideTheBlockAreRefused) {
    struct Row {
        const char* name;
        int32_t offset;
        Operand other;
    };
    // The block is 8 bytes long.
    for (auto [name, offset, other] : std::initializer_list<Row>{
             {"ReadBlockByte", 8, G(0)},
             {"ReadBlockWord", 7, G(0)},
             {"ReadBlockDword", 5, G(0)},
             {"ReadBlockDword", -1, G(0)},
             {"ReadBlockDword", 0x0FFFFFFF, 7},  // an immediate reads too
             {"ReadBlockByte", 8, S(0)},
             {"WriteBlockByte", 8, 1},
             {"WriteBlockWord", 7, 1},
             {"WriteBlockDword", 5, 1},
             {"WriteBlockDword", -4, 1},
             {"WriteBlockByte", 3, S(1)},  // "hello" and its NUL need 6 bytes
         }) {
        ScriptRun r;
        PutWorkBlock(r.m(), 8);
        r.m().strings[1].Set("hello");
        r.Run(Script().Op(OpOf(name)).Word(3).Word(offset).Word(other));
        EXPECT_EQ(r.Error(), 5) << name << " " << offset;
        // A refused write must store nothing, not even the part that would fit: a dword at 5
        // leaves bytes 5 to 7 as they were.
        EXPECT_EQ(r.m().blocks[3]->bytes, std::vector<uint8_t>(8, 0xEE)) << name << " " << offset;
        EXPECT_EQ(r.m().globals[0], 0) << name << " " << offset;
    }
}

TEST(BlockAccess, EmptyBlockGivesErrorCode8) {
    for (const char* name : {"ReadBlockByte", "WriteBlockByte", "ReadBlockWord", "WriteBlockWord",
                             "ReadBlockDword", "WriteBlockDword"}) {
        // Slots without a block and slot numbers too high for one give the same code. The operand
        // 0x1FF has the low byte 0xFF.
        for (int32_t slot : {5, 9, 10, 0x1FF}) {
            ScriptRun r;
            r.Run(Script().Op(OpOf(name)).Word(slot).Word(0).Word(G(0)));
            EXPECT_EQ(r.Error(), 8) << name << " " << slot;
        }
    }
    ScriptRun lowByte;
    PutWorkBlock(lowByte.m(), 4);
    // The low byte of 0x103 is 3, so the write reaches the work block.
    lowByte.Run(Script().Op(OpOf("WriteBlockByte")).Word(0x103).Word(0).Word(1));
    EXPECT_FALSE(lowByte.Error()) << "the low byte names the slot";
    EXPECT_EQ(lowByte.m().blocks[3]->bytes[0], 1);
}

TEST(BlockAccess, TableEntriesInTheTasksOwnBlock) {
    Script s;
    s.Op(OpOf("WriteTableEntry")).Word(0).Word(G(1)).Word(0);  // patched: base
    s.Op(OpOf("ReadTableEntry")).Word(0).Word(G(2)).Word(1);   // entry 1 refers to global 1
    s.Op(OpOf("ReadTableEntry")).Word(0).Word(L(0)).Word(0);
    s.Op(OpOf("ReadTableEntry")).Word(0).Word(G(3)).Word(2);
    s.Op(OpOf("EndAllTasks"));
    // The table's place is known once the commands are laid out: four of 14 bytes and one of 2 put
    // it at 58. The base operand follows the 2-byte opcode, hence the patches at 2, 16, 30 and 44.
    uint32_t table = s.Here();
    s.Word(0).Word(G(1)).Word(-77);
    for (uint32_t at : {2u, 16u, 30u, 44u}) s.Patch(at, int32_t(table));
    TestMachine t;
    t.m->globals[1] = 55;
    t.Load(s);
    t.Run(1);
    EXPECT_FALSE(ShownError(t));
    // A table entry is itself an operand. Entry 1 holds a reference to global 1, so reading it
    // gives that global's value, 55, and not the reference.
    EXPECT_EQ(t.m->globals[2], 55);
    EXPECT_EQ(t.m->tasks[0].vars[0], 55);
    EXPECT_EQ(t.m->globals[3], -77);
    EXPECT_EQ(t.m->blocks[0]->bytes[table], 55);
}

TEST(BlockAccess, TableEntriesOutsideTheBlockAreRefused) {
    struct Row {
        const char* name;
        int32_t base, index;
    };
    // The block is the command (14 bytes) and EndAllTasks: 16 bytes.
    for (auto [name, base, index] :
         std::initializer_list<Row>{{"ReadTableEntry", 13, 0},
                                    {"ReadTableEntry", 0, 4},
                                    {"ReadTableEntry", 0, -1},
                                    {"ReadTableEntry", 0x0FFFFFFF, 1},
                                    {"WriteTableEntry", 16, 0},
                                    {"WriteTableEntry", 4, 3},
                                    {"WriteTableEntry", -8, 1},
                                    {"WriteTableEntry", 0, 0x0FFFFFFF}}) {
        TestMachine t;
        Script s;
        s.Op(OpOf(name)).Word(base).Word(G(0)).Word(index);
        s.Op(OpOf("EndAllTasks"));
        t.Load(s);
        // The table commands work on the block that holds the script, so a stray write would
        // change the commands themselves.
        std::vector<uint8_t> before = t.m->blocks[0]->bytes;
        EXPECT_FALSE(RunTurnsFrame(*t.m));
        EXPECT_EQ(ShownError(t), 5) << name << " " << base << " " << index;
        EXPECT_EQ(t.m->blocks[0]->bytes, before) << name << " " << base << " " << index;
    }
}

TEST(BlockAccess, TableEntryNegativeIndexReachesBackFromTheBase) {
    ScriptRun r;
    Script s;
    s.Op(OpOf("WriteTableEntry")).Word(26).Word(-3).Word(-1);  // writes at 22
    s.Op(OpOf("Yield"));
    s.Op(OpOf("EndAllTasks"));
    s.Word(0).Word(0);
    // The base in the first command is the fixed number 26, so the layout has to match it. It lies
    // just past the last byte, which is allowed because the entry is written at 26 - 4 = 22.
    ASSERT_EQ(s.Here(), 26u);
    r.t.Load(s);
    r.t.Run(2);
    EXPECT_FALSE(r.Error());
    const auto& b = r.m().blocks[0]->bytes;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 18, b.end()),
              (std::vector<uint8_t>{0, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF}));
}

TEST(BlockAccess, ReadTableEntryIntoANonVariableGivesErrorCode4) {
    ScriptRun r;
    Script s;
    // The entry at 0 lies inside the block, so the target alone causes the error. ReadBlockByte
    // into a plain number, by contrast, is ignored without one.
    s.Op(OpOf("ReadTableEntry")).Word(0).Word(5).Word(0);
    r.Run(s);
    EXPECT_EQ(r.Error(), 4);
}
