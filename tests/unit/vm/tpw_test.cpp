/*
 * Checks UnpackTpw against hand-made packed data: the header, every kind of code in the stream,
 * damaged streams, size limits and random input. Packed builds the header and the other helpers
 * build long streams and expected outputs, so that most tests are tables of a stream and its
 * result. Two outcomes are kept apart throughout. Input whose header cannot be used gives no
 * value, while a damaged stream still gives S bytes, with the status telling that it was damaged
 * and how many bytes were produced.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vm/tpw.h"

namespace {

using Bytes = std::vector<uint8_t>;

// "TPW", a packed method byte, S and the unit, then the code stream as given.
Bytes Packed(uint32_t size, uint16_t unit, const Bytes& stream) {
    Bytes b{'T', 'P', 'W', 1};
    // S takes four bytes and the unit two, both lowest byte first, which makes a header of 10
    // bytes. No end code is added, so a row that wants a proper ending carries its own final 0.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(size >> (8 * i)));
    b.push_back(uint8_t(unit));
    b.push_back(uint8_t(unit >> 8));
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

Bytes Repeat(const Bytes& pattern, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Iota(size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i);
    return out;
}

TEST(Tpw, StoredDataIsTheBytesAfterTheHeader) {
    auto out = UnpackTpw(Bytes{'T', 'P', 'W', 0, 1, 2, 3});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, (Bytes{1, 2, 3}));
    // Stored data of length nothing is a valid, empty result and must not be confused with a
    // refusal.
    auto empty = UnpackTpw(Bytes{'T', 'P', 'W', 0});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(Tpw, DataWithoutTheMagicIsNotUnpacked) {
    // Three bytes of magic alone are not enough, because the method byte is missing. The match is
    // also exact in case, so "tpw" is refused even with a well-formed header behind it.
    for (const Bytes& in :
         {Bytes{}, Bytes{'T', 'P'}, Bytes{'T', 'P', 'W'}, Bytes{'T', 'P', 'X', 0, 1},
          Bytes{'t', 'p', 'w', 1, 4, 0, 0, 0, 1, 0, 0}})
        EXPECT_FALSE(UnpackTpw(in).has_value()) << in.size() << " bytes";
}

// Shared by two tables. The table of damaged streams leaves expected empty and works out its
// result in the loop.
struct StreamCase {
    const char* name;
    uint32_t size;
    uint16_t unit;
    Bytes stream;
    Bytes expected;
};

TEST(Tpw, EachCodeKindProducesItsOutput) {
    // The first byte of a code picks its kind and, in the short forms, its length. 0 ends the
    // stream and 0x01 to 0x3F copy that many literal bytes. Short runs make code - 0x3D bytes
    // (0x40 gives 3, 0x6E gives 49), short pairs repeat code - 0x6E times and short triples code -
    // 0x9E times. 0x6F, 0x9F and 0xBF take a 16-bit count instead, lowest byte first. From 0xC0
    // on, a code copies code - 0xBD earlier bytes, 3 to 66. The copy's second byte holds units
    // back minus one in its top two bits and a forward shift below.
    const std::vector<StreamCase> cases = {
        {"literal", 3, 1, {0x03, 1, 2, 3, 0}, {1, 2, 3}},
        {"longest literal", 63, 1, Concat({{0x3F}, Iota(63), {0}}), Iota(63)},
        {"run then literal", 4, 1, {0x40, 0xAA, 0x01, 0xBB, 0}, {0xAA, 0xAA, 0xAA, 0xBB}},
        {"longest short run", 49, 1, {0x6E, 7, 0}, Bytes(49, 7)},
        {"long run", 300, 1, {0x6F, 0x2C, 0x01, 9, 0}, Bytes(300, 9)},
        {"long run of none", 1, 1, {0x6F, 0, 0, 9, 0x01, 0x42, 0}, {0x42}},
        {"short pairs", 4, 1, {0x70, 0x12, 0x34, 0}, {0x12, 0x34, 0x12, 0x34}},
        {"longest short pairs", 96, 1, {0x9E, 1, 2, 0}, Repeat({1, 2}, 48)},
        {"long pairs", 6, 1, {0x9F, 3, 0, 0xAB, 0xCD, 0}, Repeat({0xAB, 0xCD}, 3)},
        {"long pairs of none", 1, 1, {0x9F, 0, 0, 1, 2, 0x01, 0x42, 0}, {0x42}},
        {"short triples", 6, 1, {0xA0, 1, 2, 3, 0}, Repeat({1, 2, 3}, 2)},
        {"longest short triples", 96, 1, {0xBE, 4, 5, 6, 0}, Repeat({4, 5, 6}, 32)},
        {"long triples", 12, 1, {0xBF, 4, 0, 7, 8, 9, 0}, Repeat({7, 8, 9}, 4)},
        {"long triples of none", 1, 1, {0xBF, 0, 0, 1, 2, 3, 0x01, 0x42, 0}, {0x42}},
        {"copy one unit back",
         6,
         3,
         {0x03, 0x10, 0x20, 0x30, 0xC0, 0x00, 0},
         {0x10, 0x20, 0x30, 0x10, 0x20, 0x30}},
        {"copy overlapping its own output",
         9,
         3,
         {0x03, 0x10, 0x20, 0x30, 0xC3, 0x00, 0},
         Repeat({0x10, 0x20, 0x30}, 3)},
        {"copy with a shift", 19, 8, Concat({{0x10}, Iota(16), {0xC0, 0x41, 0}}),
         Concat({Iota(16), {1, 2, 3}})},
        {"copy three units back",
         11,
         2,
         {0x06, 1, 2, 3, 4, 5, 6, 0xC2, 0x80, 0},
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5}},
        {"copy four units back",
         11,
         2,
         {0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0, 0xC0, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3}},
        {"distance one repeats a byte", 6, 1, {0x01, 0x41, 0xC2, 0x00, 0}, Bytes(6, 0x41)},
        {"longest copy", 67, 1, {0x01, 5, 0xFF, 0x00, 0}, Bytes(67, 5)},
        // 4 * 0x4001 is 4 in 16 bits.
        {"distances wrap in 16 bits",
         7,
         0x4001,
         {0x04, 1, 2, 3, 4, 0xC0, 0xC0, 0},
         {1, 2, 3, 4, 1, 2, 3}},
        {"copy from ahead reads zeros", 4, 1, {0x01, 0x41, 0xC0, 0x05, 0}, {0x41, 0, 0, 0}},
        {"output past S is dropped",
         4,
         1,
         {0x0E, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0},
         {1, 2, 3, 4}},
        // The copy loop moves 8 bytes at a time; what it wrote past the output must not show.
        {"fewer bytes than S leave zeros", 20, 8, Concat({{0x08}, Iota(8), {0xC0, 0x00, 0}}),
         Concat({Iota(8), Iota(3), Bytes(9, 0)})},
    };
    // A worked copy from the table: with unit 8 and 16 bytes written, 0xC0 0x41 goes back 2 * 8 =
    // 16 and forward 1, so it reads from position 1 and yields 1, 2, 3.
    for (const StreamCase& c : cases) {
        TpwStatus status;
        auto out = UnpackTpw(Packed(c.size, c.unit, c.stream), status);
        ASSERT_TRUE(out.has_value()) << c.name;
        EXPECT_EQ(*out, c.expected) << c.name;
        // Neither output past S nor a stream that ends short of S counts as damage, as long as the
        // end code is reached.
        EXPECT_FALSE(status.damaged) << c.name;
    }
}

TEST(Tpw, StreamProducingTenBytesMoreThanSGivesS) {
    TpwStatus status;
    auto out = UnpackTpw(Packed(100, 1, {0x6F, 110, 0, 0xEE, 0}), status);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, Bytes(100, 0xEE));
    // produced counts what the stream made, 110, and not the 100 bytes that are handed back.
    EXPECT_EQ(status.produced, 110u);
    EXPECT_FALSE(status.damaged);
}

TEST(Tpw, DamagedStreamsKeepWhatWasProducedAndZeroTheRest) {
    // Each stream starts with the literal 0x55, which must survive the damage.
    const Bytes lead{0x01, 0x55};
    // A code whose operands are cut short writes nothing at all: the literal of 5 with two bytes
    // left adds neither of them. A copy whose source lies before the output stops decoding, so the
    // literal 0x66 behind it never appears. With one byte written and unit 2, that source would be
    // position -1.
    const std::vector<StreamCase> cases = {
        {"no end byte", 4, 1, {}, {}},
        {"literal cut short", 4, 1, {0x05, 1, 2}, {}},
        {"short run without its byte", 4, 1, {0x40}, {}},
        {"long run without its count", 4, 1, {0x6F, 5}, {}},
        {"long run without its byte", 4, 1, {0x6F, 5, 0}, {}},
        {"short pairs cut short", 4, 1, {0x70, 0x12}, {}},
        {"long pairs cut short", 4, 1, {0x9F, 3, 0, 0xAB}, {}},
        {"short triples cut short", 4, 1, {0xA0, 1, 2}, {}},
        {"long triples cut short", 4, 1, {0xBF, 1, 0, 1, 2}, {}},
        {"copy without its shift byte", 4, 1, {0xC0}, {}},
        {"copy from before the start", 4, 2, {0xC0, 0x00, 0x01, 0x66, 0}, {}},
        {"copy far before the start", 4, 0xFFFF, {0xC0, 0xC0, 0}, {}},
    };
    for (const StreamCase& c : cases) {
        TpwStatus status;
        auto out = UnpackTpw(Packed(c.size, c.unit, Concat({lead, c.stream})), status);
        ASSERT_TRUE(out.has_value()) << c.name;
        Bytes expected(c.size, 0);
        expected[0] = 0x55;
        EXPECT_EQ(*out, expected) << c.name;
        EXPECT_TRUE(status.damaged) << c.name;
        // Only the leading literal counts as produced, which shows that the broken code added
        // nothing.
        EXPECT_EQ(status.produced, 1u) << c.name;
    }
}

TEST(Tpw, OutputIsCutAtSPlus1024) {
    struct Row {
        const char* name;
        Bytes stream;
    };
    // Each stream would make more than 4 + 1024 = 1028 bytes. The copies reach 1 + 20 * 66 = 1321
    // and the literals 20 * 63 = 1260, so the limit falls inside a code, which is carried out up
    // to the limit and then cut.
    const std::vector<Row> rows = {
        {"long run", {0x6F, 0xFF, 0xFF, 7, 0}},
        {"long pairs", {0x9F, 0xFF, 0xFF, 7, 7, 0}},
        {"long triples", {0xBF, 0xFF, 0xFF, 7, 7, 7, 0}},
        {"copies", Concat({{0x01, 7}, Repeat({0xFF, 0x00}, 20), {0}})},
        {"literals", Concat({Repeat(Concat({{0x3F}, Bytes(63, 7)}), 20), {0}})},
    };
    for (const Row& r : rows) {
        TpwStatus status;
        auto out = UnpackTpw(Packed(4, 1, r.stream), status);
        ASSERT_TRUE(out.has_value()) << r.name;
        EXPECT_EQ(*out, Bytes(4, 7)) << r.name;
        EXPECT_TRUE(status.damaged) << r.name;
        EXPECT_EQ(status.produced, 4u + 1024u) << r.name;
    }
}

TEST(Tpw, HeadersThatCannotBeHonouredGiveNone) {
    struct Row {
        const char* name;
        Bytes input;
    };
    // A long triple code makes up to 3 * 65535 = 196605 bytes from 6. The 40001 stream bytes of
    // the last row could therefore pass 1 GiB on paper, so that row depends on the fixed limit and
    // not on the stream being too short for S.
    const std::vector<Row> rows = {
        {"header cut short", {'T', 'P', 'W', 1, 4, 0, 0, 0, 1}},
        {"S beyond what the stream can make", Packed(0xFFFFFFFFu, 1, {0x40, 1, 0})},
        {"S above 1 GiB", Packed(0x40000001u, 1, Concat({Bytes(40000, 0x6F), {0}}))},
    };
    for (const Row& r : rows) {
        TpwStatus status;
        EXPECT_FALSE(UnpackTpw(r.input, status).has_value()) << r.name;
        EXPECT_TRUE(status.damaged) << r.name;
    }
}

// Whatever the stream holds, the result is S bytes and nothing outside the
// buffers is touched (the sanitizer build checks the second half).
TEST(Tpw, RandomStreamsAlwaysGiveSBytes) {
    // The fixed seed gives the same streams on every run, so a round number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        uint32_t size = rng() % 600;
        // One unit in five comes from the full 16-bit range, to reach copies far before the start
        // and distances that wrap. The others stay below 40, zero included, so that many copies
        // find a source.
        uint16_t unit = uint16_t(rng() % 5 == 0 ? rng() : rng() % 40);
        Bytes stream(1 + rng() % 200);
        for (uint8_t& b : stream) b = uint8_t(rng());
        auto out = UnpackTpw(Packed(size, unit, stream));
        ASSERT_TRUE(out.has_value()) << "round " << round;
        EXPECT_EQ(out->size(), size) << "round " << round;
    }
}

}  // namespace
