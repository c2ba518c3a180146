/*
 * Checks that a write failure armed by name on a HeadlessHost hits the next matching write and
 * then is used up, and that the host can name its own executable. The fixture gives its tests a
 * scratch folder and a log that keeps its lines. A test arms a name with FailNextWrite, then calls
 * WriteFileAtomic with both a real path and the game's name for the file; the match is made on the
 * game's name.
 */
#include "platform/headless/headless_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/unit/platform/capturing_log.h"

namespace {

class HeadlessHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vomarin_host_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left, so that no test starts with
        // an old file.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir;
    CapturingLog log;
};

TEST_F(HeadlessHostTest, ArmedNameFailsOnceAndKeepsTheOldFile) {
    HeadlessHost host(log, 932);
    std::string path = (dir / "save01.dat").string();
    const std::vector<uint8_t> first{'o', 'l', 'd'}, second{'n', 'e', 'w'};
    ASSERT_TRUE(host.WriteFileAtomic(path, "SAVE\\save01.dat", first));
    // Differs from the written name in case and in the kind of slash, and must still match it.
    host.FailNextWrite("save/SAVE01.DAT");
    EXPECT_FALSE(host.WriteFileAtomic(path, "SAVE\\save01.dat", second));
    EXPECT_EQ(Read(path), "old");
    EXPECT_TRUE(host.WriteFileAtomic(path, "SAVE\\save01.dat", second));
    EXPECT_EQ(Read(path), "new");
    // The log holds the game's name, not the real path, and a failed write is logged too, with
    // ok=0.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"file_write name=SAVE\\save01.dat ok=1",
                                                   "file_write name=SAVE\\save01.dat ok=0",
                                                   "file_write name=SAVE\\save01.dat ok=1"}));
}

TEST_F(HeadlessHostTest, NamesMatchWholeAndInTheGameCodePage) {
    struct Case {
        const char* armed;    // UTF-8, as in the input file
        const char* written;  // the game's bytes (code page 932)
        bool fails;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"a.dat", "A.DAT", true},
             {"dir/a.dat", "dir\\a.dat", true},
             {"a.dat", "b.dat", false},
             {"a.dat", "a.dat2", false},
             {"\xE8\xA1\xA8.dat", "\x95\x5C.dat", true},  // 表: its trail byte is '\'
             {"\xE8\xA1\xA8.dat", "\x95/.dat", false},
         }) {
        // A new host for each row keeps an arm that matched nothing from failing a later row.
        HeadlessHost host(log, 932);
        host.FailNextWrite(c.armed);
        std::string path = (dir / "f.dat").string();
        EXPECT_EQ(!host.WriteFileAtomic(path, c.written, std::vector<uint8_t>{1}), c.fails)
            << c.armed << " vs " << c.written;
    }
}

TEST_F(HeadlessHostTest, TwoArmsFailTwoWrites) {
    HeadlessHost host(log, 936);
    // Arms of the same name add up: two calls fail two writes, and the third goes through.
    host.FailNextWrite("x");
    host.FailNextWrite("x");
    std::string path = (dir / "x").string();
    std::vector<uint8_t> b{1};
    EXPECT_FALSE(host.WriteFileAtomic(path, "x", b));
    EXPECT_FALSE(host.WriteFileAtomic(path, "x", b));
    EXPECT_TRUE(host.WriteFileAtomic(path, "x", b));
}

TEST(PosixHost, ExecutablePathIsTheRunningProgram) {
    NullEventLog log;
    HeadlessHost host(log, 936);
    std::string exe = host.ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    EXPECT_TRUE(std::filesystem::exists(exe)) << exe;
    // Ties the test to the name of the built test program; renaming that target means changing
    // this string too.
    EXPECT_EQ(std::filesystem::path(exe).filename(), "platform_tests");
}

}  // namespace
