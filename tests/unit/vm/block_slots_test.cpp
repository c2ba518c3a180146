/*
 * Checks the operations on a machine's block slots: saving and loading files, loading archive
 * entries, creating, freeing and copying. Each test gets a temporary root folder with the game
 * folder inside it, so there is a real place outside the game folder that file names must not
 * reach. Put and In fill and read a slot directly, which keeps the preparation and the check apart
 * from the operation under test. Many cases look at the state after a failure, because some
 * operations keep the old block while an archive load empties the slot.
 */
#include "vm/block_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class BlockSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("vomarin-blocks-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        game_ = root_ / "game";
        fs::create_directories(game_);
        // File names are resolved against this directory, so it has to be set before a test loads
        // or saves.
        t_.m->baseDirectory = game_.string() + "/";
    }
    void TearDown() override { fs::remove_all(root_); }

    Machine& M() { return *t_.m; }
    // Replaces whatever the slot held; the machine owns the new block.
    void Put(uint8_t slot, const Bytes& bytes) {
        auto b = std::make_unique<PackedBlock>();
        b->bytes = bytes;
        M().blocks[slot] = std::move(b);
    }
    // An empty slot and a block without data both come back as no bytes, so tests that must tell
    // them apart ask the machine for the block.
    Bytes In(uint8_t slot) {
        DataBlock* b = M().Block(slot);
        return b ? b->bytes : Bytes{};
    }
    void WriteFile(const fs::path& path, const Bytes& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Reads the raw bytes without skipping white space. A missing file gives an empty result, the
    // same as an empty file.
    Bytes ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TestMachine t_;
    fs::path root_, game_;
};

TEST_F(BlockSlotsTest, SaveAndLoadRoundTrip) {
    Bytes save(10);
    for (size_t i = 0; i < save.size(); ++i) save[i] = uint8_t(i * 37);
    Put(3, save);
    WriteFile(game_ / "save1.dat", Bytes(500, 0xEE));  // a longer old save is replaced whole
    ASSERT_TRUE(SaveBlockToFile(M(), 3, "save1.dat"));
    EXPECT_EQ(ReadFile(game_ / "save1.dat"), save);
    // Loading into another slot shows that the bytes come from the file and not from the block
    // still in slot 3.
    ASSERT_TRUE(LoadBlockFromFile(M(), 5, "save1.dat"));
    EXPECT_EQ(In(5), save);
}

TEST_F(BlockSlotsTest, FilesThatCannotBeReadKeepTheOldBlock) {
    WriteFile(game_ / "empty.dat", {});
    // The file exists and has data, so the names that lead to it fail because of where they point
    // and not because nothing is there.
    WriteFile(root_ / "outside.dat", {1, 2, 3});
    struct Row {
        const char* name;
        std::string file;
    };
    const std::vector<Row> rows = {
        {"empty file", "empty.dat"},
        {"missing file", "missing.dat"},
        {"parent folder", "../outside.dat"},
        {"parent folder with backslash", "..\\outside.dat"},
        {"absolute name", (root_ / "outside.dat").string()},
        {"drive name", "C:\\outside.dat"},
        {"empty name", ""},
    };
    for (const Row& r : rows) {
        // Filled again for each row, so that one row's damage can't hide in the next.
        Put(2, {7, 7});
        EXPECT_FALSE(LoadBlockFromFile(M(), 2, r.file)) << r.name;
        EXPECT_EQ(In(2), (Bytes{7, 7})) << r.name;
    }
    EXPECT_FALSE(LoadBlockFromFile(M(), kBlockSlotCount, "empty.dat"));
}

TEST_F(BlockSlotsTest, NamesUseBackslashesAndIgnoreCase) {
    WriteFile(game_ / "Save" / "SLOT1.DAT", {4, 5, 6});
    ASSERT_TRUE(LoadBlockFromFile(M(), 1, "save\\slot1.dat"));
    EXPECT_EQ(In(1), (Bytes{4, 5, 6}));
    Put(1, {8});
    // Saving has to find the existing file despite the different case. Were a second file created
    // instead, the original would still hold 4, 5, 6.
    ASSERT_TRUE(SaveBlockToFile(M(), 1, "SAVE\\slot1.dat"));
    EXPECT_EQ(ReadFile(game_ / "Save" / "SLOT1.DAT"), Bytes{8});
}

TEST_F(BlockSlotsTest, SavesOutsideTheGameFolderAreRefused) {
    Put(0, {1, 2, 3});
    // The first three names all lead to escape.dat in the root folder, so the one check after the
    // loop covers them. The last is longer than the 255 bytes that common file systems allow for a
    // name.
    for (const std::string& name :
         {std::string("../escape.dat"), std::string("sub/../../escape.dat"),
          (root_ / "escape.dat").string(), std::string(300, 'a')}) {
        EXPECT_FALSE(SaveBlockToFile(M(), 0, name)) << name;
    }
    EXPECT_FALSE(fs::exists(root_ / "escape.dat"));
}

TEST_F(BlockSlotsTest, NothingToSaveFails) {
    Put(4, {});
    EXPECT_FALSE(SaveBlockToFile(M(), 4, "a.dat"));  // a block without data
    EXPECT_FALSE(SaveBlockToFile(M(), 6, "a.dat"));  // an empty slot
    EXPECT_FALSE(SaveBlockToFile(M(), 200, "a.dat"));
    // A refused save must not leave an empty file behind either.
    EXPECT_FALSE(fs::exists(game_ / "a.dat"));
}

TEST_F(BlockSlotsTest, FailedWriteKeepsThePreviousSave) {
    WriteFile(game_ / "save.dat", {1, 1, 1});
    Put(0, {2, 2});
    t_.host.failWriteName = "save.dat";
    EXPECT_FALSE(SaveBlockToFile(M(), 0, "save.dat"));
    EXPECT_EQ(ReadFile(game_ / "save.dat"), (Bytes{1, 1, 1}));
    // One directory entry means that the old save is the only file, with no partly written one
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(game_), fs::directory_iterator()), 1);
}

TEST_F(BlockSlotsTest, CreateEmptyBlock) {
    Put(1, {9, 9});
    // A size of 0 is refused before the slot is touched, so the old block stays.
    EXPECT_FALSE(CreateEmptyBlock(M(), 1, 0));
    EXPECT_EQ(In(1), (Bytes{9, 9}));
    EXPECT_TRUE(CreateEmptyBlock(M(), 1, 5));
    EXPECT_EQ(In(1), Bytes(5, 0));
    EXPECT_FALSE(CreateEmptyBlock(M(), kBlockSlotCount, 5));
    // A size no block can have (a negative script number): a block without data.
    EXPECT_TRUE(CreateEmptyBlock(M(), 1, 0xFFFFFFF0u));
    // The slot does hold a block, which sets this case apart from a freed slot, although there is
    // no data to point to.
    ASSERT_NE(M().Block(1), nullptr);
    EXPECT_EQ(M().BlockData(1), nullptr);
}

TEST_F(BlockSlotsTest, LoadBlockFreesTheSlotEvenWhenTheLoadFails) {
    // Three offsets, 12, 14 and 14: entry 0 is the two letters and entry 1 has no bytes.
    Bytes file{12, 0, 0, 0, 14, 0, 0, 0, 14, 0, 0, 0, 'h', 'i'};
    WriteFile(game_ / "DATA.ARC", file);
    ASSERT_TRUE(OpenDataArchive(M(), 1, "data.arc"));
    ASSERT_TRUE(LoadBlock(M(), 2, 1, 0));
    EXPECT_EQ(In(2), (Bytes{'h', 'i'}));
    EXPECT_FALSE(LoadBlock(M(), 2, 1, 1));  // entry 1 is empty
    EXPECT_EQ(M().Block(2), nullptr);
    Put(2, {1});
    // A bad archive number empties the slot as well, unlike LoadBlockFromFile, which keeps the old
    // block when it fails.
    EXPECT_FALSE(LoadBlock(M(), 2, kDataArchiveCount, 0));
    EXPECT_EQ(M().Block(2), nullptr);
    EXPECT_FALSE(LoadBlock(M(), kBlockSlotCount, 1, 0));
    EXPECT_FALSE(OpenDataArchive(M(), kDataArchiveCount, "data.arc"));
    EXPECT_FALSE(OpenDataArchive(M(), 1, "../data.arc"));
    // The refused name also closed the archive that was open under this number.
    EXPECT_FALSE(M().dataArchives[1].IsOpen());
}

TEST_F(BlockSlotsTest, FreeBlock) {
    Put(9, {1});
    EXPECT_TRUE(FreeBlock(M(), 9));
    EXPECT_EQ(M().Block(9), nullptr);
    // Freeing an empty slot counts as success; a slot number out of range does not.
    EXPECT_TRUE(FreeBlock(M(), 9));
    EXPECT_FALSE(FreeBlock(M(), kBlockSlotCount));
}

TEST_F(BlockSlotsTest, CopyStaysInsideBothBlocks) {
    struct Row {
        const char* name;
        uint8_t dst;
        uint32_t dstOffset;
        uint8_t src;
        uint32_t srcOffset;
        uint32_t n;
        bool copied;
    };
    // Both blocks have 8 bytes, so 5 + 3 is the last range that fits, and a copy of 0 bytes may
    // start at the very end. In the wrapping rows 0xFFFFFFFF + 2 becomes 1 and 1 + 0xFFFFFFFF
    // becomes 0 in 32 bits, so adding before comparing would accept them.
    const std::vector<Row> rows = {
        {"inside", 1, 1, 2, 2, 3, true},
        {"up to both ends", 1, 5, 2, 5, 3, true},
        {"nothing", 1, 8, 2, 8, 0, true},
        {"past the destination", 1, 6, 2, 0, 3, false},
        {"past the source", 1, 0, 2, 6, 3, false},
        {"offset wraps", 1, 0xFFFFFFFFu, 2, 0, 2, false},
        {"length wraps", 1, 1, 2, 1, 0xFFFFFFFFu, false},
        {"empty destination", 5, 0, 2, 0, 1, false},
        {"empty source", 1, 0, 5, 0, 1, false},
        {"slot out of range", 1, 0, 12, 0, 1, false},
    };
    const Bytes src{10, 11, 12, 13, 14, 15, 16, 17};
    for (const Row& r : rows) {
        Put(1, Bytes(8, 0));
        Put(2, src);
        EXPECT_EQ(CopyBlockBytes(M(), r.dst, r.dstOffset, r.src, r.srcOffset, r.n), r.copied)
            << r.name;
        Bytes expected(8, 0);
        // Done just for rows that should copy, since the other offsets would run outside these
        // vectors. A refused copy has to leave all zeros, with no part of it carried out.
        if (r.copied) std::copy_n(src.begin() + r.srcOffset, r.n, expected.begin() + r.dstOffset);
        EXPECT_EQ(In(1), expected) << r.name;
        EXPECT_EQ(In(2), src) << r.name;
    }
}

TEST_F(BlockSlotsTest, CopyWithinOneBlockMayOverlap) {
    Put(1, {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(CopyBlockBytes(M(), 1, 2, 1, 0, 4));
    // Bytes 0 to 3 move to 2 to 5. A plain forward copy would read bytes it had already
    // overwritten and end as 1, 2, 1, 2, 1, 2.
    EXPECT_EQ(In(1), (Bytes{1, 2, 1, 2, 3, 4}));
}

}  // namespace
