/*
 * Writes small archives to a temporary folder, opens them and checks what their entries load as.
 * An archive begins with a table of little-endian 32-bit offsets, and the first offset is also the
 * table's length in bytes, so it fixes how many offsets there are. An entry runs from its own
 * offset to the next one. The tests build such files with U32s and Concat, store them with Write
 * and hand the opened file to Archive, covering damaged tables, bad single entries, reopening and
 * moving.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shared/host_files.h"
#include "vm/archive.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Shifting puts the low byte first whatever the host's byte order is: 12 becomes 0C 00 00 00.
Bytes U32s(std::initializer_list<uint32_t> words) {
    Bytes out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    return out;
}

// The first buffer is taken by value, so calls can be nested and the caller's own copy stays as it
// was.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("vomarin-archive-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string path = (dir_ / name).string();
        // The stream is a temporary that is destroyed at the end of this statement, so the bytes
        // are flushed and the file closed before the caller opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    fs::path dir_;
};

TEST_F(ArchiveTest, EntriesLoadByIndex) {
    Archive a;
    // The first offset, 12, means three offsets. Entry 0 covers bytes 12 to 15 and entry 1 bytes
    // 15 to 19, where the file ends.
    ASSERT_TRUE(a.Open(
        OpenFileForReading(Write("a.arc", Concat(U32s({12, 15, 19}), {1, 2, 3, 4, 5, 6, 7})))));
    EXPECT_EQ(a.OffsetCount(), 3u);
    EXPECT_EQ(a.EntrySize(0), 3);
    EXPECT_EQ(a.EntrySize(1), 4);
    EXPECT_EQ(a.EntrySize(2), 0);  // the last offset only ends entry 1
    auto e0 = a.LoadEntry(0);
    auto e1 = a.LoadEntry(1);
    ASSERT_TRUE(e0 && e1);
    EXPECT_EQ(e0->bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(e1->bytes, (Bytes{4, 5, 6, 7}));
    EXPECT_EQ(a.LoadEntry(2), nullptr);
    // With this index, index + 1 wraps to 0 in 32 bits, so a bounds check written that way would
    // let it through.
    EXPECT_EQ(a.LoadEntry(0xFFFFFFFFu), nullptr);
}

TEST_F(ArchiveTest, PackedEntriesAreUnpackedAndRawOnesKept) {
    // Kind 1, size 4 and unit 1, then the codes: 0x40 0xAA gives three 0xAA, 0x01 0xBB one literal
    // byte, and 0 ends the stream.
    const Bytes packed{'T', 'P', 'W', 1, 4, 0, 0, 0, 1, 0, 0x40, 0xAA, 0x01, 0xBB, 0};
    // One letter away from the packed tag, so the entry has to come back byte for byte.
    const Bytes raw{'T', 'P', 'X', 1, 2};
    // With 15 packed and 5 raw bytes the offsets are 12, 27 and 32.
    Bytes file =
        U32s({12, uint32_t(12 + packed.size()), uint32_t(12 + packed.size() + raw.size())});
    file = Concat(Concat(file, packed), raw);
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(Write("a.arc", file))));
    auto p = a.LoadEntry(0);
    auto r = a.LoadEntry(1);
    ASSERT_TRUE(p && r);
    EXPECT_EQ(p->bytes, (Bytes{0xAA, 0xAA, 0xAA, 0xBB}));
    EXPECT_EQ(r->bytes, raw);
}

TEST_F(ArchiveTest, DamagedFilesAreRefusedAtOpen) {
    struct Row {
        const char* name;
        Bytes file;
    };
    // An offset table has to be a whole number of 4-byte words and lie inside the file. 0xFFFFFFFC
    // is a multiple of 4, so its length alone is what refuses it.
    const std::vector<Row> rows = {
        {"first offset 6", Concat(U32s({6}), {0, 0, 0, 0})},
        {"shorter than one offset", {4, 0, 0}},
        {"empty file", {}},
        {"table longer than the file", Concat(U32s({16}), {0, 0, 0, 0})},
        {"huge first offset", U32s({0xFFFFFFFCu, 8})},
    };
    for (const Row& r : rows) {
        Archive a;
        EXPECT_FALSE(a.Open(OpenFileForReading(Write("bad.arc", r.file)))) << r.name;
        EXPECT_FALSE(a.IsOpen()) << r.name;
        EXPECT_EQ(a.LoadEntry(0), nullptr) << r.name;
    }
}

TEST_F(ArchiveTest, TablesWithoutEntriesOpenEmpty) {
    struct Row {
        const char* name;
        Bytes file;
        uint32_t offsets;
    };
    // An entry needs two offsets, so a table with one offset opens but holds nothing. A first
    // offset of 0 means no table at all, and the words after it are ignored.
    const std::vector<Row> rows = {
        {"first offset 4", U32s({4}), 1},
        {"first offset 0", U32s({0, 9, 9}), 0},
    };
    for (const Row& r : rows) {
        Archive a;
        ASSERT_TRUE(a.Open(OpenFileForReading(Write("empty.arc", r.file)))) << r.name;
        EXPECT_EQ(a.OffsetCount(), r.offsets) << r.name;
        EXPECT_EQ(a.EntrySize(0), 0) << r.name;
        EXPECT_EQ(a.LoadEntry(0), nullptr) << r.name;
    }
}

TEST_F(ArchiveTest, BadEntriesLoadAsNoneWithoutHarmingTheOthers) {
    // Entry 0 fine, entry 1 ends before it starts, entry 2 reaches past the file.
    const Bytes file = Concat(U32s({20, 22, 21, 23, 0x7FFFFFF0u}), {1, 2, 3, 4});
    // The offsets give entry 0 bytes 20 to 22, entry 1 a length of 21 - 22 = -1, entry 2 bytes 21
    // to 23, and entry 3 an end far beyond the 24-byte file.
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(Write("a.arc", file))));
    EXPECT_EQ(a.EntrySize(1), -1);
    EXPECT_EQ(a.LoadEntry(1), nullptr);
    // The size comes from the table alone; the file's real length matters when the entry is read.
    EXPECT_EQ(a.EntrySize(3), int64_t(0x7FFFFFF0u) - 23);
    EXPECT_EQ(a.LoadEntry(3), nullptr);
    Bytes out{9};
    EXPECT_FALSE(a.ReadEntry(3, out));
    EXPECT_EQ(out, Bytes{9});  // a failed read leaves the buffer alone
    auto e0 = a.LoadEntry(0);
    ASSERT_TRUE(e0);
    EXPECT_EQ(e0->bytes, (Bytes{1, 2}));
    EXPECT_EQ(a.LoadEntry(2)->bytes, (Bytes{2, 3}));  // 21 to 23: the bytes are shared
}

TEST_F(ArchiveTest, OpeningAgainClosesTheOldFile) {
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(Write("good.arc", Concat(U32s({8, 9}), {7})))));
    // The failed open must not leave the earlier archive usable, or entries would be loaded from
    // the wrong file.
    EXPECT_FALSE(a.Open(OpenFileForReading((dir_ / "missing.arc").string())));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(a.OffsetCount(), 0u);
    EXPECT_EQ(a.LoadEntry(0), nullptr);
}

TEST_F(ArchiveTest, LoadEntryIntoRunsTheBlocksAfterLoad) {
    // Counts its calls and refuses each one, which separates a load refused by the block from one
    // that failed earlier.
    struct Refusing : DataBlock {
        bool AfterLoad() override {
            ++calls;
            return false;
        }
        int calls = 0;
    };
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(Write("a.arc", Concat(U32s({8, 10}), {5, 6})))));
    Refusing block;
    EXPECT_FALSE(a.LoadEntryInto(0, block));
    EXPECT_EQ(block.calls, 1);
    // A refusal makes the call return false, yet the loaded bytes stay in the block.
    EXPECT_EQ(block.bytes, (Bytes{5, 6}));
    Refusing untouched;
    untouched.bytes = {1};
    // The two offsets 8 and 10 make just one entry, so index 1 fails without calling the hook or
    // changing the block's bytes.
    EXPECT_FALSE(a.LoadEntryInto(1, untouched));
    EXPECT_EQ(untouched.calls, 0);
    EXPECT_EQ(untouched.bytes, Bytes{1});
}

TEST_F(ArchiveTest, MovedArchiveKeepsItsFile) {
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(Write("a.arc", Concat(U32s({8, 10}), {5, 6})))));
    Archive b = std::move(a);
    // The file has one owner: after the move the source reports closed, and the entry is read
    // through the new archive.
    EXPECT_FALSE(a.IsOpen());
    ASSERT_TRUE(b.IsOpen());
    EXPECT_EQ(b.LoadEntry(0)->bytes, (Bytes{5, 6}));
}

}  // namespace
