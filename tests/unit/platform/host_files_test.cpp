/*
 * Checks how names used by the game become paths below a base folder, how files are replaced
 * whole, and how they are opened and read at an offset. Each test runs on a real temporary folder
 * that starts with one file of mixed case, Save/Slot1.DAT, so lookups that ignore case have
 * something to find. The tests that count files rely on that one file being there from the start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared/host_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders. The closing slash matters, since paths are built by plain joining:
        // base_ + "Save".
        base_ = (fs::temp_directory_path() /
                 ("vomarin-host-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string() +
                "/";
        fs::create_directories(base_ + "Save");
        std::ofstream(base_ + "Save/Slot1.DAT") << "x";
    }
    void TearDown() override { fs::remove_all(base_); }
    Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string base_;
};

TEST_F(HostFilesTest, ResolveGameName) {
    struct Row {
        std::string name;
        // A path here doesn't mean that the file exists: missing\x.dat still resolves, with its
        // slash turned, so that a new file can be written.
        std::optional<std::string> path;  // below the base; none = refused
    };
    // Refused are names that are empty or mean the base itself, that climb out with .., even after
    // a valid folder as in save/../../x, and that start at a root or a drive. Length has a limit
    // as well: 259 bytes pass and 260 don't.
    const std::vector<Row> rows = {
        {"data.arc", "data.arc"},
        {"save\\slot1.dat", "Save/Slot1.DAT"},
        {"SAVE/SLOT1.dat", "Save/Slot1.DAT"},
        {"Save/New.dat", "Save/New.dat"},  // a file still to be written keeps its case
        {"./save//slot1.dat", "Save/Slot1.DAT"},
        {"missing\\x.dat", "missing/x.dat"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"../x", std::nullopt},
        {"..\\x", std::nullopt},
        {"save/../../x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"c:x", std::nullopt},
        {std::string(259, 'a'), std::string(259, 'a')},
        {std::string(260, 'a'), std::nullopt},
    };
    for (const Row& r : rows) {
        auto path = ResolveGameName(base_, r.name);
        if (r.path) {
            // Comparing the optional itself makes an unexpected refusal a plain test failure, as
            // nothing is dereferenced.
            EXPECT_EQ(path, base_ + *r.path) << r.name;
        } else {
            EXPECT_FALSE(path.has_value()) << r.name;
        }
    }
}

TEST_F(HostFilesTest, NamesInTheGamesCodePageFindTheirUnicodeFiles) {
    fs::create_directories(base_ + "存档");
    std::ofstream(base_ + "存档/表.dat") << "x";
    struct Row {
        std::string name;
        int codepage;
        std::optional<std::string> path;
    };
    const std::vector<Row> rows = {
        {"\xb4\xe6\xb5\xb5\\\xb1\xed.dat", 936, "存档/表.dat"},  // GBK, '\\' separator
        {"\x95\x5c.dat", 932, "表.dat"},    // Shift-JIS: the trail byte 0x5C is no separator
        {"\x95\x5c.dat", 0, std::nullopt},  // raw bytes: 0x5C splits the name, nothing found
    };
    for (const Row& r : rows) {
        auto path = ResolveGameName(base_, r.name, r.codepage);
        if (r.path) {
            EXPECT_EQ(path, base_ + *r.path) << r.codepage;
        } else {
            // Asks only that the raw bytes don't lead to the converted name; a refusal and some
            // other path both pass.
            EXPECT_NE(path, base_ + "表.dat") << r.codepage;
        }
    }
}

TEST_F(HostFilesTest, WriteFileReplacingReplacesWholeAndLeavesNoTemporaryFile) {
    const std::string path = base_ + "Save/Slot1.DAT";
    // The second content is much shorter than the first, so writing over the old file without
    // cutting it would leave 997 old bytes behind and fail the comparison.
    const Bytes first(1000, 1), second{2, 2, 2};
    ASSERT_TRUE(WriteFileReplacing(path, first));
    EXPECT_EQ(Read(path), first);
    ASSERT_TRUE(WriteFileReplacing(path, second));
    EXPECT_EQ(Read(path), second);
    // Empty content must still create a file.
    ASSERT_TRUE(WriteFileReplacing(base_ + "new.dat", {}));
    EXPECT_TRUE(fs::exists(base_ + "new.dat"));
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(base_)) files += e.is_regular_file();
    // Slot1.DAT and new.dat; a temporary file left by any of the three writes would raise the
    // count.
    EXPECT_EQ(files, 2u);
}

TEST_F(HostFilesTest, WriteFileReplacingFailsWithoutTouchingAnything) {
    EXPECT_FALSE(WriteFileReplacing(base_ + "nofolder/save.dat", Bytes{1}));
    EXPECT_FALSE(fs::exists(base_ + "nofolder"));
    // A folder where the file should be: the rename fails, the folder stays.
    EXPECT_FALSE(WriteFileReplacing(base_ + "Save", Bytes{1}));
    EXPECT_TRUE(fs::is_directory(base_ + "Save"));
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(base_)) files += e.is_regular_file();
    // Only Slot1.DAT from SetUp may remain, so a failed replacement has to remove its temporary
    // file as well.
    EXPECT_EQ(files, 1u);
}

}  // namespace

TEST_F(HostFilesTest, OpenFileForReadingGivesRegularFilesOnly) {
    std::ofstream(base_ + "game.dat", std::ios::binary) << "ABCDEFGH";
    // No writer ever opens this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((base_ + "pipe.dat").c_str(), 0600), 0);
    struct Row {
        const char* name;
        bool opens;
    };
    // A pipe in a game file's place must neither hold the engine at the open
    // nor be taken for a file; a folder is no file either.
    for (const Row& r : {Row{"game.dat", true}, Row{"pipe.dat", false}, Row{"Save", false},
                         Row{"missing.dat", false}}) {
        std::unique_ptr<ReadableFile> f = OpenFileForReading(base_ + r.name);
        EXPECT_EQ(f != nullptr, r.opens) << r.name;
    }
}

TEST_F(HostFilesTest, ReadableFileReadsAtAnyOffsetAndRefusesPastTheEnd) {
    std::ofstream(base_ + "game.dat", std::ios::binary) << "ABCDEFGH";
    std::unique_ptr<ReadableFile> f = OpenFileForReading(base_ + "game.dat");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Size(), 8u);
    struct Row {
        uint64_t offset;
        size_t length;
        bool ok;
        const char* bytes;
    };
    // A read that would cross the end fails as a whole instead of returning fewer bytes: 6 + 3 is
    // 9, past the size of 8. A read of nothing exactly at the end succeeds. The offset 1 << 40
    // would become 0 if cut to 32 bits, and would then wrongly succeed.
    for (const Row& r :
         {Row{0, 8, true, "ABCDEFGH"}, Row{5, 3, true, "FGH"}, Row{6, 3, false, ""},
          Row{8, 1, false, ""}, Row{8, 0, true, ""}, Row{1ull << 40, 1, false, ""}}) {
        std::vector<uint8_t> out(r.length, 0);
        EXPECT_EQ(f->ReadAt(r.offset, out), r.ok) << r.offset << "+" << r.length;
        if (r.ok) {
            EXPECT_EQ(std::string(out.begin(), out.end()), r.bytes) << r.offset;
        }
    }
}
