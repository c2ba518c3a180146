/*
 * Runs small bytecode scripts through the interpreter to check that a block can be replaced while
 * its own script is executing. The fixture writes a two-entry archive to a temporary folder,
 * points the machine at that folder and installs DispatchFiles for group 7. The two replacement
 * tests name the archive with 0x0710, then load or chain to an entry; the globals and activeMask
 * show which code ran.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/command_dispatch.h"
#include "sys/sys_commands.h"
#include "tests/support/test_machine.h"
#include "vm/engine_texts.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr Operand kResult = GlobalOperand(5);

// Scripts that replace their own block, run by the interpreter through the
// group 7 dispatcher.
class DispatchFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name give each test its own folder, so parallel runs don't
        // delete each other's archive.
        game_ = fs::temp_directory_path() /
                ("vomarin-dispatch-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(game_);
        t_.m->baseDirectory = game_.string() + "/";
        t_.m->groups[7] = DispatchFiles;
        // s.arc: entry 0 sets g1 = 42 (stored as TPW data), entry 1 sets g2 = 7 at offset 2.
        Bytes e0{'T', 'P', 'W', 0};
        Bytes script0 = Script().Op(0x0100).Word(GlobalOperand(1)).Word(42).Op(0x0001).bytes;
        e0.insert(e0.end(), script0.begin(), script0.end());
        Bytes e1 = Script().Op(0x0005).Op(0x0100).Word(GlobalOperand(2)).Word(7).Op(0x0001).bytes;
        Bytes file;
        // The header is three little-endian 32-bit offsets: the start of each entry, then the end
        // of the file. Here e0 is 4 + 12 = 16 bytes and e1 is 14, so the offsets are 12, 28 and
        // 42.
        for (uint32_t v : {12u, uint32_t(12 + e0.size()), uint32_t(12 + e0.size() + e1.size())})
            for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
        file.insert(file.end(), e0.begin(), e0.end());
        file.insert(file.end(), e1.begin(), e1.end());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the script reads it.
        std::ofstream(game_ / "s.arc", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    void TearDown() override { fs::remove_all(game_); }

    TestMachine t_;
    fs::path game_;
};

TEST_F(DispatchFilesTest, LoadDataBlockIntoItsOwnBlockRunsTheNewScriptInTheSameTurn) {
    t_.Load(Script()
                .Op(0x0710)
                .Word(1)
                .Word(kResult)
                .Str("s.arc")
                .Op(0x0712)
                .Word(0)
                .Word(1)
                .Word(0)
                .Word(kResult)
                .Op(0x0005));
    EXPECT_EQ(t_.Run(1), 1);
    EXPECT_EQ(t_.m->globals[1], 42);
    EXPECT_EQ(t_.m->globals[5], 0);
    EXPECT_EQ(t_.m->activeMask, 0u);  // the new script ended the task
    EXPECT_TRUE(t_.boxes.shown.empty());
}

TEST_F(DispatchFilesTest, ChainScriptGoesOnAtTheOffset) {
    t_.Load(Script()
                .Op(0x0710)
                .Word(1)
                .Word(kResult)
                .Str("s.arc")
                .Op(0x0714)
                .Word(1)
                .Word(1)
                .Word(2)
                .Word(kResult)
                .Op(0x0005));
    // One turn is enough only because the chain lands behind the yield; from offset 0 the turn
    // would end with g2 still unset.
    t_.Run(1);
    EXPECT_EQ(t_.m->globals[2], 7);  // offset 2 skips the new script's yield
    EXPECT_EQ(t_.m->activeMask, 0u);
}

TEST_F(DispatchFilesTest, OpcodesOutsideTheTableAreCommandErrors) {
    for (uint8_t low : {0x01, 0x11, 0x15, 0x1B, 0x20, 0x22, 0x31, 0xFF})
        EXPECT_EQ(DispatchFiles(*t_.m, low), kCommandError) << int(low);
    t_.Load(Script().Op(0x0701));
    t_.Run(1);
    // ASSERT, not EXPECT, because the next line indexes the first box.
    ASSERT_EQ(t_.boxes.shown.size(), 1u);
    EXPECT_NE(t_.boxes.shown[0].text.find(texts::kErrorMessages[0]), std::string::npos);
}

}  // namespace
