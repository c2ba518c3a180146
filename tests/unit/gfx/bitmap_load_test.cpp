/*
 * Builds BMP entries in memory, loads them into a Bitmap and compares the result pixel by pixel.
 * Pixels, palette indices and mask bytes are computed from their position, so MakeBmp and the
 * checks share the same formulas and a shifted, flipped or badly unpadded row shows up. The
 * malformed cases change a few bytes of a good entry and expect an empty bitmap. The last test
 * goes through an archive on disk and the slot table instead of calling Load.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "gfx/blit.h"
#include "platform/shared/host_files.h"
#include "tests/unit/gfx/gfx_fixture.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/tpw_pack.h"

namespace {

// Writes little-endian over bytes that must already be there, since the vector isn't grown.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A BMP image entry as the game's tools wrote them: rows bottom-up and padded
// to 4 bytes, an optional colour table, an optional mask plane at bfSize.
struct BmpSpec {
    int32_t width = 5, height = 3;
    uint16_t bits = 24;
    uint32_t tableSize = 0;  // colour-table entries written (0: as many as the bits need)
    bool mask = false;
};

// The pixel a test expects at (x, y), counted from the top.
Px Expected(int x, int y) {
    return Pattern(x, y);
}
// The modulo keeps the index within the bit depth. At 4 bits the pixel (8, 2) gets 12; at 1 bit
// the row drops out and the index is just x % 2.
uint8_t IndexAt(int x, int y, uint16_t bits) {
    return uint8_t((x + 2 * y) % (1 << bits));
}
// The three bytes follow different formulas, so a loader that swaps channels fails the comparison.
Px TableColor(int i) {
    return {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i ^ 0x5A)};
}
uint8_t MaskByte(int x, int y) {
    return uint8_t(x * 40 + y);
}

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
    const uint32_t w = uint32_t(s.width), h = uint32_t(s.height);
    const uint32_t entries = s.bits <= 8 ? (s.tableSize ? s.tableSize : 1u << s.bits) : 0;
    // Rows are rounded up to whole 4-byte units. Five 24-bit pixels are 120 bits, so (120 + 31) /
    // 32 gives 4 units, or 16 bytes for 15 bytes of pixels.
    const uint32_t rowBytes = ((s.bits * w + 31) / 32) * 4;
    const uint32_t pixelOffset = 54 + entries * 4;
    const uint32_t fileSize = pixelOffset + rowBytes * h;
    std::vector<uint8_t> b(fileSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The size stated here leaves out the mask plane, because the loader uses this field as the
    // offset where the mask begins.
    Put32(b, 2, fileSize);
    Put16(b, 6, s.mask ? 1 : 0);
    Put32(b, 10, pixelOffset);
    Put32(b, 14, 40);
    Put32(b, 18, w);
    Put32(b, 22, h);
    Put16(b, 26, 1);
    Put16(b, 28, s.bits);
    // A stated count of 0 stands for a full table, which is why the entry count above falls back
    // to 1 << bits.
    Put32(b, 46, s.tableSize);
    for (uint32_t i = 0; i < entries; ++i) {
        Px c = TableColor(int(i));
        b[54 + i * 4] = c[0];
        b[54 + i * 4 + 1] = c[1];
        b[54 + i * 4 + 2] = c[2];
    }
    for (uint32_t row = 0; row < h; ++row) {
        // The first stored row is the bottom one: with height 3, row 0 holds y = 2.
        int y = int(h - 1 - row);
        uint8_t* p = b.data() + pixelOffset + row * rowBytes;
        for (uint32_t x = 0; x < w; ++x) {
            if (s.bits == 24) {
                Px c = Expected(int(x), y);
                std::copy(c.begin(), c.end(), p + x * 3);
            } else {
                uint32_t perByte = 8u / s.bits;
                // The leftmost pixel sits in the highest bits. At 4 bits x = 0 is shifted by 4 and
                // x = 1 by 0. The result is ORed in, which relies on the buffer having been filled
                // with zeros.
                uint32_t shift = 8 - s.bits * (x % perByte + 1);
                p[x / perByte] |= uint8_t(IndexAt(int(x), y, s.bits) << shift);
            }
        }
        // Padding bytes that a loader taking them for pixels would show.
        for (uint32_t k = (s.bits * w + 7) / 8; k < rowBytes; ++k) p[k] = 0xEE;
    }
    // The mask has one byte per pixel and is bottom-up like the picture, but its rows are not
    // padded.
    if (s.mask)
        for (uint32_t row = 0; row < h; ++row)
            for (uint32_t x = 0; x < w; ++x) b.push_back(MaskByte(int(x), int(h - 1 - row)));
    return b;
}

// Takes the entry by value, so a test can keep its own copy, change it and load it again.
Bitmap Load(std::vector<uint8_t> entry) {
    Bitmap b;
    b.bytes = std::move(entry);
    b.AfterLoad();
    return b;
}

TEST(BitmapLoad, TwentyFourBitRowsAreRepacked) {
    // The widths cover all the possible row paddings: 1, 2, 3 and 4 pixels need 1, 2, 3 and 0
    // padding bytes.
    for (int width : {1, 2, 3, 4, 5, 7, 8, 13}) {
        BmpSpec s;
        s.width = width;
        Bitmap b = Load(MakeBmp(s));
        ASSERT_EQ(b.width, width);
        ASSERT_EQ(b.height, 3);
        // The padding is gone after loading: a row of 5 pixels takes 15 bytes, not the 16 of the
        // entry.
        EXPECT_EQ(b.stride, width * 3);
        EXPECT_FALSE(b.HasMask());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(PixelOf(b, x, y), Expected(x, y))
                    << "width " << width << " at " << x << "," << y;
    }
}

TEST(BitmapLoad, MaskPlaneFollowsWhenReservedIsOne) {
    BmpSpec s;
    s.mask = true;
    Bitmap b = Load(MakeBmp(s));
    ASSERT_TRUE(b.HasMask());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(*b.MaskAt(x, y), MaskByte(x, y)) << x << "," << y;

    // Without the flag, bytes after the picture are not a mask.
    std::vector<uint8_t> e = MakeBmp(s);
    Put16(e, 6, 0);
    EXPECT_FALSE(Load(e).HasMask());
}

TEST(BitmapLoad, PackedEntriesAreUnpackedFirst) {
    BmpSpec s;
    s.width = 7;
    s.mask = true;
    std::vector<uint8_t> plain = MakeBmp(s);
    // Both packed forms go through the same Load as plain entries, so AfterLoad has to recognise
    // them from their bytes.
    for (const auto& packed : {PackTpw(plain), StoreTpw(plain)}) {
        Bitmap b = Load(packed);
        ASSERT_EQ(b.width, 7);
        EXPECT_EQ(PixelOf(b, 6, 2), Expected(6, 2));
        EXPECT_EQ(*b.MaskAt(6, 2), MaskByte(6, 2));
    }
}

TEST(BitmapLoad, ColourTablesAreExpandedAtLoad) {
    struct Case {
        uint16_t bits;
        uint32_t tableSize;
        int width;
    };
    // The pairs cover full and shortened tables and rows that end inside a byte. With 4 bits and 4
    // table entries the indices reach 12, past the table; 33 pixels at 1 bit need a second 4-byte
    // unit in each row.
    for (const Case& k : std::initializer_list<Case>{
             {8, 0, 5}, {8, 16, 6}, {4, 0, 9}, {4, 4, 9}, {1, 0, 11}, {1, 2, 33}}) {
        BmpSpec s;
        s.bits = k.bits;
        s.tableSize = k.tableSize;
        s.width = k.width;
        Bitmap b = Load(MakeBmp(s));
        ASSERT_EQ(b.width, k.width) << k.bits << " bits";
        uint32_t entries = k.tableSize ? k.tableSize : 1u << k.bits;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < k.width; ++x) {
                int index = IndexAt(x, y, k.bits);
                // An index past the stored table gives black. With 4 entries, pixel (4, 0) has
                // index 4 and is the first such pixel in its row.
                Px want = uint32_t(index) < entries ? TableColor(index) : Px{0, 0, 0};
                ASSERT_EQ(PixelOf(b, x, y), want) << k.bits << " bits at " << x << "," << y;
            }
    }
}

TEST(BitmapLoad, MalformedHeadersLeaveNoPixels) {
    struct Case {
        const char* name;
        // Changes a valid 24-bit entry of 5 x 3 pixels in place. Fields are given by byte offset:
        // 2 file size, 6 mask flag, 14 header size, 18 width, 22 height, 28 bits, 30 compression,
        // 34 image size, 46 colours used.
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const std::vector<Case> cases = {
        {"core header", [](auto& e) { Put32(e, 14, 12); }},
        {"info header past the entry", [](auto& e) { Put32(e, 14, 0x7FFFFFF0); }},
        {"zero width", [](auto& e) { Put32(e, 18, 0); }},
        {"negative width", [](auto& e) { Put32(e, 18, uint32_t(-5)); }},
        {"zero height", [](auto& e) { Put32(e, 22, 0); }},
        {"top-down rows", [](auto& e) { Put32(e, 22, uint32_t(-3)); }},
        {"absurd width", [](auto& e) { Put32(e, 18, 0x01000000); }},
        {"absurd area",
         [](auto& e) {
             Put32(e, 18, 16000);
             Put32(e, 22, 16000);
         }},
        {"16 bits", [](auto& e) { Put16(e, 28, 16); }},
        {"32 bits", [](auto& e) { Put16(e, 28, 32); }},
        {"run-length compression", [](auto& e) { Put32(e, 30, 1); }},
        {"image size short of the rows", [](auto& e) { Put32(e, 34, 20); }},
        {"rows cut short", [](auto& e) { e.resize(e.size() - 1); }},
        {"huge colour table", [](auto& e) { Put32(e, 46, 0x40000000); }},
        {"mask past the entry",
         [](auto& e) {
             Put16(e, 6, 1);
             // The entry has 102 bytes, so the mask would begin at 98 and its 15 bytes would run
             // past the end.
             Put32(e, 2, uint32_t(e.size()) - 4);
         }},
        {"mask offset wraps",
         [](auto& e) {
             Put16(e, 6, 1);
             // 0xFFFFFFFF plus the 15 mask bytes is 14 in 32 bits, which would pass a bounds check
             // done in that width.
             Put32(e, 2, 0xFFFFFFFF);
         }},
        {"only a file header", [](auto& e) { e.resize(20); }},
    };
    for (const Case& k : cases) {
        // Each case damages a new entry, so that a refusal comes from its own change alone.
        std::vector<uint8_t> e = MakeBmp(BmpSpec{});
        k.damage(e);
        Bitmap b = Load(e);
        EXPECT_FALSE(b.HasPixels()) << k.name;
        EXPECT_EQ(b.width, 0) << k.name;
        EXPECT_EQ(b.height, 0) << k.name;
        // Drawing from or into it does nothing.
        Bitmap other;
        other.CreateBlank(4, 4, true);
        // The two calls report differently: drawing from an empty bitmap still returns true,
        // filling one returns false.
        EXPECT_TRUE(DrawRect(other, b, 0, 0, 0, 0, 4, 4)) << k.name;
        EXPECT_FALSE(FillRect(b, 0, 0, 4, 4, 0, 0)) << k.name;
    }
}

TEST(BitmapLoad, ComputedImageSizeAndStatedOneBothLoad) {
    std::vector<uint8_t> e = MakeBmp(BmpSpec{});
    // An image size of 0 is allowed for uncompressed pictures, and the loader works the size out
    // from the rows.
    Put32(e, 34, 0);
    EXPECT_TRUE(Load(e).HasPixels());
    Put32(e, 34, 16 * 3);  // 5 pixels of 3 bytes padded to 16, three rows
    EXPECT_TRUE(Load(e).HasPixels());
}

TEST(BitmapBlank, BlackWithOpaqueMask) {
    Bitmap b;
    ASSERT_TRUE(b.CreateBlank(3, 2, true));
    EXPECT_EQ(b.pixelCount, 6u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelOf(b, x, y), (Px{0, 0, 0}));
            EXPECT_EQ(*b.MaskAt(x, y), 255);
        }
    EXPECT_FALSE(Bitmap().CreateBlank(0, 5, false));
    // 60000 x 60000 pixels at 3 bytes each is 10.8 billion bytes, more than 32 bits can hold, so
    // the size must be checked before it is used to allocate.
    EXPECT_FALSE(Bitmap().CreateBlank(60000, 60000, false));
}

// Through the slot table and an archive file on disk.
struct ArchiveFixture : ::testing::Test {
    std::filesystem::path dir;
    GfxMachine gm;
    // The process id and test name in the folder's name keep test processes running at the same
    // time out of each other's files.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vomarin_gfx_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        gm.m->baseDirectory = dir.string() + "/";
    }
    // Best effort: on Windows the machine, alive until after TearDown, still
    // holds the folder open.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void WriteArc(const std::string& name, const std::vector<std::vector<uint8_t>>& entries) {
        std::string error;
        // A failed ASSERT returns from this helper only; the test that called it carries on.
        ASSERT_TRUE(WriteArchive((dir / name).string(), entries, error)) << error;
    }
};

TEST_F(ArchiveFixture, LoadSlotBitmapResetsGeometryButNotVisibility) {
    BmpSpec big;
    big.width = 9;
    big.height = 4;
    WriteArc("pics.arc", {MakeBmp(BmpSpec{}), MakeBmp(big)});
    Machine& m = *gm.m;
    ASSERT_TRUE(gm.G().imageArchives[0].Open(OpenFileForReading((dir / "pics.arc").string())));
    SetLayerVisible(m, 2, 1);
    ASSERT_TRUE(LoadSlotBitmap(m, 2, 0, 1));
    // Moves the origin and shrinks the logical size of the 9 x 4 picture, so that the values
    // checked after the second load can come only from the reset to 5 x 3.
    SetSlotSourceOrigin(m, 2, 3, 1);
    SetSlotLogicalSize(m, 2, 2, 2);
    ASSERT_TRUE(LoadSlotBitmap(m, 2, 0, 0));
    const BitmapSlot& s = gm.G().slots[2];
    EXPECT_EQ(s.visible, 1);
    EXPECT_EQ(s.srcX, 0);
    EXPECT_EQ(s.srcY, 0);
    EXPECT_EQ(s.logicalWidth, 5);
    EXPECT_EQ(s.logicalHeight, 3);
    EXPECT_EQ(s.viewWidth, 5);
    EXPECT_EQ(PixelOf(*s.bitmap, 4, 2), Expected(4, 2));

    // A missing entry leaves the slot empty; a bad archive slot frees nothing.
    EXPECT_FALSE(LoadSlotBitmap(m, 2, 5, 0));
    EXPECT_NE(gm.G().SlotBitmap(2), nullptr);
    EXPECT_FALSE(LoadSlotBitmap(m, 2, 0, 7));
    EXPECT_EQ(gm.G().SlotBitmap(2), nullptr);
    EXPECT_FALSE(LoadSlotBitmap(m, 8, 0, 0));
}

}  // namespace
