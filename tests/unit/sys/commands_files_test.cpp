/*
 * Runs the script commands for archives, data blocks and save files on a test machine with a game
 * folder of its own, and checks the step returned and what is left in globals, blocks and files. A
 * test builds the operand bytes, the fixture points the machine at them and steps the command by
 * its opcode, and the result arrives in globals[5] as 0 or 1. Failures come in three strengths: a
 * file error that sets errorFlag and shows a box, a warning box alone for a failed save, and the
 * bare result for a failed read.
 */
#include "engine/command_dispatch.h"
#include "sys/sys_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32_ids.h"
#include "tests/support/test_machine.h"
#include "vm/command_table.h"
#include "vm/engine_texts.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Refers to the same global that SetUp fills with 77 and the checks read as globals[5]; the index
// has to change in all of them together.
constexpr Operand kResult = GlobalOperand(5);

// The commands run as the interpreter runs them: task 0 is the current task,
// the operand reader points at the operand bytes of the command, and group
// 7's dispatcher adds the row's advance to the handler's result.
class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together give each test its own folder, even when several test
        // processes run at once.
        game_ = fs::temp_directory_path() /
                ("vomarin-files-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(game_);
        M().baseDirectory = game_.string() + "/";
        M().activeMask = 1;
        M().currentIndex = 0;
        M().currentBit = 1;
        M().haveTurn = true;
        M().globals[5] = 77;  // neither 0 nor 1: shows whether a result was stored
    }
    void TearDown() override { fs::remove_all(game_); }

    Machine& M() { return *t_.m; }
    // Looks the command up by name, points the operand reader at its bytes and steps it. An
    // unknown name is recorded as a test failure and returns kErrorStep, so nothing is run with a
    // null row.
    CommandStep Run(std::string_view name, const Script& operands) {
        const CommandInfo* row = FindCommand(name);
        EXPECT_NE(row, nullptr) << name;
        if (!row) return kErrorStep;
        // The machine gets raw pointers into these bytes and may still hold them after the call,
        // so they are copied to a member that outlives the caller's temporary Script.
        operands_ = operands.bytes;
        M().BeginOperands(operands_.data(), operands_.data() + operands_.size());
        EXPECT_EQ(M().groups[7], DispatchFiles);
        return StepCommand(M(), row->opcode);
    }
    void Put(uint8_t slot, const Bytes& bytes) {
        auto b = std::make_unique<PackedBlock>();
        b->bytes = bytes;
        M().blocks[slot] = std::move(b);
    }
    // A slot without a block and a block without bytes both come back empty; a test that must tell
    // them apart asks M().Block itself.
    Bytes In(uint8_t slot) {
        DataBlock* b = M().Block(slot);
        return b ? b->bytes : Bytes{};
    }
    void WriteFile(const std::string& name, const Bytes& bytes) {
        std::ofstream(game_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes ReadFile(const std::string& name) {
        std::ifstream in(game_ / name, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // data.arc: entry 0 = "one", entry 1 = TPW data unpacking to AA AA AA BB.
    void WriteDataArchive() {
        Bytes packed{'T', 'P', 'W', 1, 4, 0, 0, 0, 1, 0, 0x40, 0xAA, 0x01, 0xBB, 0};
        // Three little-endian offsets of four bytes take up bytes 0 to 11. Entry 0 is therefore at
        // 12 to 14, entry 1 starts at 15, and the last offset, 15 + 15 = 30, is the end of the
        // file. The cast holds only while that sum stays below 256.
        Bytes file{12, 0, 0, 0, 15, 0, 0, 0, uint8_t(15 + packed.size()), 0, 0, 0, 'o', 'n', 'e'};
        file.insert(file.end(), packed.begin(), packed.end());
        WriteFile("data.arc", file);
        // Leaves data.arc open as archive 2, the number the load and chain tests pass. The advance
        // is two words of 4 bytes, 8 bytes of name and the NUL: 17.
        ASSERT_EQ(Run("OpenScriptArchive", Script().Word(2).Word(kResult).Str("data.arc")),
                  Advance(17));
        ASSERT_EQ(M().errorFlag, 0);
    }
    // Checks that the command failed with ErrorCode 6 after storing result 1.
    void ExpectFileError(const char* what) {
        EXPECT_EQ(M().globals[5], 1) << what;
        EXPECT_EQ(M().errorFlag, 2) << what;
        // Exactly one box is expected, so a test can call this once, and only if nothing before
        // the failure has shown a box.
        ASSERT_EQ(t_.boxes.shown.size(), 1u) << what;
        EXPECT_NE(t_.boxes.shown[0].text.find(texts::kErrorMessages[6]), std::string::npos) << what;
    }

    TestMachine t_;
    fs::path game_;
    Bytes operands_;
};

TEST_F(FileCommandsTest, OpenScriptArchiveAdvancesPastItsName) {
    // The only offset, 4, is also the length of the file, so an archive without entries has to
    // open too.
    WriteFile("scripts.ar", {4, 0, 0, 0});
    // A name of length 10 makes the command advance 19 bytes.
    EXPECT_EQ(Run("OpenScriptArchive", Script().Word(1).Word(kResult).Str("scripts.ar")),
              Advance(19));
    EXPECT_EQ(M().globals[5], 0);
    EXPECT_TRUE(M().dataArchives[1].IsOpen());
    EXPECT_EQ(M().errorFlag, 0);
}

TEST_F(FileCommandsTest, OpenScriptArchiveFailureIsAFileError) {
    Run("OpenScriptArchive", Script().Word(1).Word(kResult).Str("missing.arc"));
    ExpectFileError("missing archive");
}

TEST_F(FileCommandsTest, LoadDataBlockIntoAnotherBlock) {
    WriteDataArchive();
    // The task runs block 0 and loads into block 3, so its script goes on after the operands: 40 +
    // 16 = 56. The command sets that offset itself, hence the advance of 0.
    M().Current().block = 0;
    M().Current().offset = 40;
    // The row sets its own place: on past its 16 operand bytes.
    EXPECT_EQ(Run("LoadDataBlock", Script().Word(3).Word(2).Word(1).Word(kResult)), Advance(0));
    EXPECT_EQ(In(3), (Bytes{0xAA, 0xAA, 0xAA, 0xBB}));
    EXPECT_EQ(M().globals[5], 0);
    EXPECT_EQ(M().Current().offset, 56u);
}

TEST_F(FileCommandsTest, LoadDataBlockIntoTheRunningBlockRestartsIt) {
    WriteDataArchive();
    Put(4, {1, 2, 3});
    // The block loaded is the one the task is running. Its old offset means nothing in the new
    // bytes, so offset and depth both go back to 0 instead of moving on to 56.
    M().Current().block = 4;
    M().Current().offset = 40;
    M().Current().depth = 3;
    EXPECT_EQ(Run("LoadDataBlock", Script().Word(4).Word(2).Word(0).Word(kResult)), Advance(0));
    EXPECT_EQ(In(4), (Bytes{'o', 'n', 'e'}));
    EXPECT_EQ(M().Current().offset, 0u);
    EXPECT_EQ(M().Current().depth, 0);
}

TEST_F(FileCommandsTest, LoadDataBlock256LoadsSlot0WithoutRestarting) {
    WriteDataArchive();
    M().Current().block = 0;
    M().Current().offset = 40;
    M().Current().depth = 2;
    // 256 is not a slot number but selects slot 0 without the restart. The task is running block 0
    // here, and still its offset moves on to 56 and its depth stays 2.
    EXPECT_EQ(Run("LoadDataBlock", Script().Word(256).Word(2).Word(0).Word(kResult)), Advance(0));
    EXPECT_EQ(In(0), (Bytes{'o', 'n', 'e'}));
    EXPECT_EQ(M().Current().offset, 56u);
    EXPECT_EQ(M().Current().depth, 2);
}

TEST_F(FileCommandsTest, LoadDataBlockFailureIsAFileError) {
    WriteDataArchive();
    // The slot is filled first, so that the null block at the end shows a failed load empties it
    // and does not keep the old bytes.
    Put(3, {9});
    // Archive 2 has only entries 0 and 1.
    Run("LoadDataBlock", Script().Word(3).Word(2).Word(7).Word(kResult));
    ExpectFileError("missing entry");
    EXPECT_EQ(M().Block(3), nullptr);
}

TEST_F(FileCommandsTest, ChainScriptContinuesAtTheOffsetOfTheNewScript) {
    WriteDataArchive();
    Put(6, {1, 2, 3});
    M().Current().block = 6;
    M().Current().offset = 90;
    M().Current().depth = 5;
    // The operands are archive 2, entry 1, offset 2 and the result. No slot is given: the new
    // script replaces block 6, which the task is running, and execution goes on at byte 2 with the
    // depth cleared.
    EXPECT_EQ(Run("ChainScript", Script().Word(2).Word(1).Word(2).Word(kResult)), Advance(0));
    EXPECT_EQ(In(6), (Bytes{0xAA, 0xAA, 0xAA, 0xBB}));
    EXPECT_EQ(M().Current().offset, 2u);
    EXPECT_EQ(M().Current().depth, 0);
    EXPECT_EQ(M().globals[5], 0);
}

TEST_F(FileCommandsTest, ChainScriptFailureIsAFileError) {
    Put(6, {1, 2, 3});
    M().Current().block = 6;
    Run("ChainScript", Script().Word(3).Word(0).Word(0).Word(kResult));  // archive 3 is closed
    ExpectFileError("closed archive");
}

TEST_F(FileCommandsTest, CreateWorkBlock) {
    Put(2, {5});
    EXPECT_EQ(Run("CreateWorkBlock", Script().Word(2).Word(0)), Advance(8));
    EXPECT_EQ(In(2), Bytes{5});  // size 0 changes nothing
    // A size above 0 replaces the block: the old byte 5 is gone and all 16 new bytes are zero.
    EXPECT_EQ(Run("CreateWorkBlock", Script().Word(2).Word(16)), Advance(8));
    EXPECT_EQ(In(2), Bytes(16, 0));
    // The first number past the last slot: the command still advances over its 8 operand bytes, so
    // the script stays in step.
    EXPECT_EQ(Run("CreateWorkBlock", Script().Word(kBlockSlotCount).Word(16)), Advance(8));
}

TEST_F(FileCommandsTest, SaveReadBackGivesTheSameBytes) {
    Put(1, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
    EXPECT_EQ(Run("WriteBlockFile", Script().Word(1).Word(kResult).Str("save01.dat")), Advance(19));
    EXPECT_EQ(M().globals[5], 0);
    // Slot 7 was empty until now, so equal bytes can only have come through the file.
    EXPECT_EQ(Run("ReadBlockFile", Script().Word(7).Word(kResult).Str("save01.dat")), Advance(19));
    EXPECT_EQ(M().globals[5], 0);
    EXPECT_EQ(In(7), In(1));
    EXPECT_TRUE(t_.boxes.shown.empty());
}

TEST_F(FileCommandsTest, ReadBlockFileFailureOnlySetsTheResult) {
    WriteFile("empty.dat", {});
    // An empty file, a missing one and a name that leads out of the game folder are treated alike:
    // result 1, the slot's old bytes kept, no error and no box.
    for (const char* name : {"empty.dat", "missing.dat", "../x.dat"}) {
        Put(7, {8, 8});
        M().globals[5] = 77;
        // The 9 is two operand words of 4 bytes and the NUL after the name.
        EXPECT_EQ(Run("ReadBlockFile", Script().Word(7).Word(kResult).Str(name)),
                  Advance(uint32_t(std::string(name).size()) + 9))
            << name;
        EXPECT_EQ(M().globals[5], 1) << name;
        EXPECT_EQ(In(7), (Bytes{8, 8})) << name;
    }
    EXPECT_EQ(M().errorFlag, 0);
    EXPECT_TRUE(t_.boxes.shown.empty());
}

TEST_F(FileCommandsTest, FailedSaveWarnsAndKeepsThePreviousSave) {
    struct Row {
        const char* name;
        uint8_t block;
        bool failWrite;
    };
    const std::vector<Row> rows = {
        {"write fails", 1, true},
        {"empty slot", 8, false},
    };
    for (const Row& r : rows) {
        WriteFile("save.dat", {1, 1, 1});
        Put(1, {2, 2});
        // Emptied for each row, so that the count of 1 below is this row's box alone.
        t_.boxes.shown.clear();
        if (r.failWrite) t_.host.failWriteName = "save.dat";
        M().globals[5] = 77;
        EXPECT_EQ(Run("WriteBlockFile", Script().Word(r.block).Word(kResult).Str("save.dat")),
                  Advance(17))
            << r.name;
        EXPECT_EQ(M().globals[5], 1) << r.name;
        // The save from before has to be intact, neither truncated nor partly overwritten.
        EXPECT_EQ(ReadFile("save.dat"), (Bytes{1, 1, 1})) << r.name;
        ASSERT_EQ(t_.boxes.shown.size(), 1u) << r.name;
        EXPECT_EQ(t_.boxes.shown[0].caption, texts::kErrorCaption) << r.name;
        EXPECT_EQ(t_.boxes.shown[0].text, texts::kSaveFailedText) << r.name;
        EXPECT_EQ(t_.boxes.shown[0].flags, win32::MB_ICONWARNING) << r.name;
        EXPECT_EQ(M().errorFlag, 0) << r.name;  // the game goes on
    }
}

TEST_F(FileCommandsTest, CopyBlockRange) {
    struct Row {
        const char* name;
        int32_t dstOffset, srcOffset, length;
        Bytes expected;
    };
    // A range that does not fit is refused whole: offset 3 with length 2 would end at 5 in a block
    // of 4, and not even the one byte that fits is copied.
    const std::vector<Row> rows = {
        {"inside", 1, 0, 2, {0, 10, 11, 0}},
        {"whole", 0, 0, 4, {10, 11, 12, 13}},
        {"past the destination", 3, 0, 2, {0, 0, 0, 0}},
        {"past the source", 0, 3, 2, {0, 0, 0, 0}},
        {"negative offset", -1, 0, 1, {0, 0, 0, 0}},
        {"negative length", 0, 0, -1, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        // Both blocks are filled again for each row, so a copy made by one cannot pass for the
        // result of the next.
        Put(1, Bytes(4, 0));
        Put(2, {10, 11, 12, 13});
        EXPECT_EQ(Run("CopyBlockRange",
                      Script().Word(1).Word(r.dstOffset).Word(2).Word(r.srcOffset).Word(r.length)),
                  Advance(20))
            << r.name;
        EXPECT_EQ(In(1), r.expected) << r.name;
    }
}

TEST_F(FileCommandsTest, CommandsCutShortDoNothing) {
    WriteFile("save.dat", {1});
    Put(1, {2});
    Script s;
    // Without the NUL, reading the name runs off the end of the operands, which sets
    // operandOverrun before the command has any effect.
    s.Word(1).Word(kResult).Bytes({'s', 'a', 'v', 'e', '.', 'd', 'a', 't'});  // no NUL
    Run("WriteBlockFile", s);
    EXPECT_TRUE(M().operandOverrun);
    EXPECT_EQ(ReadFile("save.dat"), Bytes{1});
    // Still the 77 from SetUp: a command cut short does not even store a failure result.
    EXPECT_EQ(M().globals[5], 77);
    // Only two of the four operand words are given; block 1 must keep its byte, although a load
    // that fails on a missing entry empties its slot.
    Run("LoadDataBlock", Script().Word(1).Word(0));
    EXPECT_EQ(In(1), Bytes{2});
}

}  // namespace
