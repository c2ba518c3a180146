/*
 * Packs generated buffers and feeds the result to the engine's own decoder, so packer and decoder
 * are held to the same format. The first two tests share the buffers from Cases: one forces a
 * range of units, the other lets the packer choose. CodeKinds reads a packed stream without
 * unpacking it, which lets a test check which codes were picked as well as the size reached. The
 * last two tests cover the unit taken from a picture's row stride and how that stride is read from
 * a BMP header.
 */
#include "tools/lib/tpw_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "vm/tpw.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fixed seed gives the same bytes on every run, so a failing case can be repeated and the size
// limits below stay exact.
Bytes Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t& x : b) x = uint8_t(rng());
    return b;
}

Bytes Repeat(const Bytes& pattern, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

// A picture as the games have them: flat areas, soft gradients, outlines and
// a little noise, 24-bit rows of `stride` bytes.
Bytes Picture(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, while the
    // 120 used below needs 360 and gets no padding.
    const int stride = (width * 3 + 3) & ~3;
    Bytes b(size_t(stride) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &b[size_t(y) * size_t(stride) + size_t(x) * 3];
            bool inCircle =
                (x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) <
                (height / 3) * (height / 3);
            bool outline = (x % 97) < 2;
            p[0] = outline ? 0 : uint8_t(inCircle ? 200 : y / 4);
            p[1] = outline ? 0 : uint8_t(inCircle ? 120 : 60 + x / 8);
            // The generator advances just for circle pixels off the outline, so the noise depends
            // on the order in which the pixels are visited.
            p[2] = outline ? 0 : uint8_t(inCircle ? 90 + (rng() % 3) : 30);
        }
    }
    return b;
}

Bytes Text() {
    std::string s;
    for (int i = 0; i < 60; ++i)
        s += "The engine loads entry " + std::to_string(i) + " of the archive into block " +
             std::to_string(i % 10) + ", unpacking it when it is packed.\n";
    return Bytes(s.begin(), s.end());
}

struct DataCase {
    const char* name;
    Bytes data;
};

// The run, pair and triple cases repeat more than 65535 times, beyond one 16-bit count, so the
// packer has to split them or choose another code.
std::vector<DataCase> Cases() {
    return {
        {"empty", {}},
        {"one byte", {42}},
        {"two bytes", {1, 2}},
        {"random", Random(20000, 1)},
        {"short runs", Repeat(Bytes{1, 1, 1, 1, 2, 3, 3, 3}, 500)},
        {"one long run", Bytes(200000, 0)},
        {"pairs", Repeat(Bytes{0x12, 0x34}, 70000)},
        {"triples", Repeat(Bytes{1, 2, 3}, 70000)},
        {"few triples", Repeat(Bytes{9, 8, 7}, 20)},
        {"picture", Picture(120, 50, 2)},
        {"text", Text()},
        {"mixed",
         [] {
             Bytes b = Random(3000, 3);
             Bytes runs = Repeat(Bytes{5, 6}, 100);
             b.insert(b.begin() + 1000, runs.begin(), runs.end());
             // The position counts from the buffer already lengthened by 200 bytes. The result is
             // 1000 random bytes, 200 of pairs, 800 random, 300 of 0xEE and 1200 random, 3500 in
             // all.
             b.insert(b.begin() + 2000, 300, 0xEE);
             return b;
         }()},
    };
}

TEST(TpwPack, EveryUnitRoundTripsThroughTheEngine) {
    for (const DataCase& c : Cases()) {
        for (uint16_t unit : {1, 2, 3, 4, 64, 363, 0x4001, 0xFFFF}) {
            Bytes packed = PackTpwWithUnit(c.data, unit);
            TpwStatus status;
            auto out = UnpackTpw(packed, status);
            // The assertion ends the test here, because the next line dereferences the optional.
            ASSERT_TRUE(out.has_value()) << c.name << " unit " << unit;
            EXPECT_EQ(*out, c.data) << c.name << " unit " << unit;
            EXPECT_FALSE(status.damaged) << c.name << " unit " << unit;
            EXPECT_EQ(status.produced, c.data.size()) << c.name << " unit " << unit;
        }
    }
}

TEST(TpwPack, BestChoiceRoundTripsAndIsNeverLargerThanStored) {
    for (const DataCase& c : Cases()) {
        Bytes packed = PackTpw(c.data);
        // Four bytes is the cost of storing data unpacked: the three letters and the kind byte at
        // index 3, which is 0 for stored data.
        EXPECT_LE(packed.size(), c.data.size() + 4) << c.name;
        auto out = UnpackTpw(packed);
        ASSERT_TRUE(out.has_value()) << c.name;
        EXPECT_EQ(*out, c.data) << c.name;
    }
    EXPECT_EQ(PackTpw(Random(5000, 9))[3], 0) << "random data is stored";
}

// The code kinds a packed stream uses, walked as the decoder walks it.
std::set<std::string> CodeKinds(const Bytes& packed) {
    std::set<std::string> kinds;
    // The codes start after the 4 bytes of tag and kind, 4 of unpacked size and 2 of unit. From
    // there 0x40 0xAA 0x01 0xBB 0 is walked as a run (2 bytes), a literal (1 + 1 bytes) and the
    // end byte, giving the set "literal", "run".
    size_t i = 10;
    while (i < packed.size() && packed[i] != 0) {
        uint8_t k = packed[i];
        if (k < 0x40)
            kinds.insert("literal"), i += 1 + k;
        else if (k < 0x6F)
            kinds.insert("run"), i += 2;
        else if (k == 0x6F)
            kinds.insert("long run"), i += 4;
        else if (k < 0x9F)
            kinds.insert("pairs"), i += 3;
        else if (k == 0x9F)
            kinds.insert("long pairs"), i += 5;
        else if (k < 0xBF)
            kinds.insert("triples"), i += 4;
        else if (k == 0xBF)
            kinds.insert("long triples"), i += 6;
        else
            kinds.insert(packed[i + 1] >> 6 ? "copy far" : "copy"), i += 2;
    }
    return kinds;
}

TEST(TpwPack, UsesTheCodeThatFitsTheData) {
    struct Row {
        const char* name;
        Bytes data;
        uint16_t unit;
        const char* kind;
        size_t largest;  // header, codes and end byte of the best packing
    };
    // Each limit is 10 header bytes, the codes and 1 end byte, so a single run code gives 10 + 2 +
    // 1 = 13. The 70000 equal bytes exceed a 16-bit count but are 35000 equal pairs, which one
    // long pairs code of 5 bytes covers. For "copies", 41 bytes go to the first 40 literals,
    // leaving 24 for the copy codes.
    const std::vector<Row> rows = {
        {"short run", Bytes(40, 7), 1, "run", 13},
        {"long run", Bytes(60000, 7), 1, "long run", 15},
        {"run too long for one count", Bytes(70000, 7), 1, "long pairs", 16},
        {"short pairs", Repeat({1, 2}, 40), 1, "pairs", 14},
        {"long pairs", Repeat({1, 2}, 1000), 1, "long pairs", 16},
        {"short triples", Repeat({1, 2, 3}, 30), 1, "triples", 15},
        {"long triples", Repeat({1, 2, 3}, 1000), 1, "long triples", 17},
        {"copies", Repeat(Random(40, 5), 20), 40, "copy", 76},
        {"copies three units back", Repeat(Random(120, 6), 8), 40, "copy far", 159},
    };
    for (const Row& r : rows) {
        Bytes packed = PackTpwWithUnit(r.data, r.unit);
        // The set shows just that the kind occurs somewhere; the size limit below is what rules
        // out a wasteful mix around it.
        EXPECT_TRUE(CodeKinds(packed).count(r.kind)) << r.name;
        EXPECT_LE(packed.size(), r.largest) << r.name;
        EXPECT_EQ(UnpackTpw(packed).value_or(Bytes{}), r.data) << r.name;
    }
}

TEST(TpwPack, PicksTheRowStrideWhenRowsRepeat) {
    // Each row is the row above moved left by 5 bytes: only a unit of the
    // row stride lets copies reach it.
    const uint16_t stride = 300;
    Bytes row = Random(stride, 4);
    Bytes data;
    // A byte in one row sits 5 places further right in the row above, 295 bytes back. The rotation
    // would come full circle after 60 rows, so no two of these 40 are lined up alike.
    for (int y = 0; y < 40; ++y) {
        data.insert(data.end(), row.begin(), row.end());
        std::rotate(row.begin(), row.begin() + 5, row.end());
    }
    const uint16_t units[] = {stride};
    Bytes packed = PackTpw(data, units);
    EXPECT_EQ(packed[8] | packed[9] << 8, stride);
    EXPECT_LT(packed.size(), data.size() / 5);
    EXPECT_EQ(UnpackTpw(packed).value_or(Bytes{}), data);
}

TEST(TpwPack, BmpRowStride) {
    auto bmp = [](int32_t width, uint16_t bits) {
        Bytes b(60, 0);
        b[0] = 'B', b[1] = 'M';
        // Converting to unsigned before the shift stores a negative width as its two's complement
        // bytes: -4 becomes FC FF FF FF.
        for (int i = 0; i < 4; ++i) b[size_t(18 + i)] = uint8_t(uint32_t(width) >> (8 * i));
        b[28] = uint8_t(bits), b[29] = uint8_t(bits >> 8);
        return b;
    };
    struct Row {
        const char* name;
        Bytes data;
        uint16_t stride;
    };
    // A stride of 0 means that no unit can be taken from the data. A width of 30000 needs 90000
    // bytes a row, which a 16-bit unit can't hold.
    const std::vector<Row> rows = {
        {"640 wide", bmp(640, 24), 1920},
        {"padded row", bmp(5, 24), 16},
        {"8-bit picture", bmp(640, 8), 0},
        {"negative width", bmp(-4, 24), 0},
        {"too wide for 16 bits", bmp(30000, 24), 0},
        {"not a BMP", Bytes(60, 0), 0},
        {"cut short", Bytes{'B', 'M', 0}, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(BmpRowStride(r.data), r.stride) << r.name;
}

}  // namespace
