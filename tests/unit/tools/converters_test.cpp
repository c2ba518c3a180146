// The picture and sound converters: the entries they write are the layouts the
// engine's loaders accept, and broken WAV files are refused, never overread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/image_entry.h"
#include "tools/lib/sound_entry.h"

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(ImageEntry, RowsBottomUpPaddedAndMaskAtFileSize) {
    // 3 x 2 pixels, top row red then green then blue, bottom row half-transparent white.
    std::vector<uint8_t> rgba = {255, 0,   0,   255, 0,   255, 0,   255, 0,   0,   255, 255,
                                 255, 255, 255, 128, 255, 255, 255, 0,   255, 255, 255, 64};
    std::vector<uint8_t> e = BuildImageEntry(3, 2, rgba, MaskChoice::Auto);
    ASSERT_FALSE(e.empty());
    const uint32_t fileSize = U32(e, 2);
    EXPECT_EQ(fileSize, 54u + 2 * 12);  // 9 bytes a row, padded to 12
    EXPECT_EQ(e[6], 1);                 // bfReserved1: a mask plane follows
    ASSERT_EQ(e.size(), fileSize + 6);
    // The first stored row is the picture's bottom row, bytes blue green red.
    EXPECT_EQ(std::vector<uint8_t>(e.begin() + 54, e.begin() + 57),
              (std::vector<uint8_t>{255, 255, 255}));
    // The top row: red is stored as 0, 0, 255.
    EXPECT_EQ(std::vector<uint8_t>(e.begin() + 66, e.begin() + 69),
              (std::vector<uint8_t>{0, 0, 255}));
    // Mask rows are bottom-up too and unpadded.
    EXPECT_EQ(std::vector<uint8_t>(e.begin() + fileSize, e.end()),
              (std::vector<uint8_t>{128, 0, 64, 255, 255, 255}));
}

TEST(ImageEntry, MaskChoices) {
    std::vector<uint8_t> opaque(4 * 4, 255);
    struct Row {
        const char* name;
        MaskChoice choice;
        bool mask;
    };
    for (Row r :
         {Row{"auto, opaque", MaskChoice::Auto, false}, Row{"always", MaskChoice::Always, true},
          Row{"never", MaskChoice::Never, false}}) {
        std::vector<uint8_t> e = BuildImageEntry(2, 2, opaque, r.choice);
        ASSERT_FALSE(e.empty()) << r.name;
        EXPECT_EQ(e[6], r.mask ? 1 : 0) << r.name;
        EXPECT_EQ(e.size(), U32(e, 2) + (r.mask ? 4u : 0u)) << r.name;
    }
    EXPECT_TRUE(BuildImageEntry(0, 2, {}, MaskChoice::Auto).empty());
    EXPECT_TRUE(
        BuildImageEntry(2, 2, std::vector<uint8_t>(15), MaskChoice::Auto).empty());  // short buffer
}

TEST(SoundEntry, WaveRoundTripsIntoTheEntryLayout) {
    PcmWave w;
    w.channels = 2;
    w.sampleRate = 22050;
    w.bitsPerSample = 16;
    w.samples = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> file = BuildWaveFile(w);
    PcmWave back;
    std::string error;
    ASSERT_TRUE(ParseWave(file, back, error)) << error;
    EXPECT_EQ(back.samples, w.samples);
    std::vector<uint8_t> e = BuildSoundEntry(back);
    ASSERT_EQ(e.size(), 22u + 8u);
    EXPECT_EQ(e[0], 1);                // PCM
    EXPECT_EQ(e[2], 2);                // channels
    EXPECT_EQ(U32(e, 4), 22050u);      // rate
    EXPECT_EQ(U32(e, 8), 22050u * 4);  // bytes a second
    EXPECT_EQ(e[12], 4);               // block alignment
    EXPECT_EQ(e[14], 16);              // bits
    EXPECT_EQ(e[16] | e[17] << 8, 0);  // cbSize
    EXPECT_EQ(U32(e, 18), 8u);         // sample length
}

TEST(SoundEntry, BrokenWavesAreRefused) {
    PcmWave w;
    w.channels = 1;
    w.sampleRate = 8000;
    w.bitsPerSample = 16;
    w.samples = {0, 0, 1, 1};
    const std::vector<uint8_t> good = BuildWaveFile(w);
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Row> rows;
    rows.push_back({"empty", {}});
    rows.push_back({"cut in the data chunk", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    auto lying = good;
    lying[40] = 0xFF;  // data length far beyond the file
    rows.push_back({"data longer than the file", lying});
    auto notPcm = good;
    notPcm[20] = 3;  // IEEE float
    rows.push_back({"float samples", notPcm});
    auto bits = good;
    bits[34] = 24;
    rows.push_back({"24-bit samples", bits});
    auto channels = good;
    channels[22] = 6;
    rows.push_back({"six channels", channels});
    for (const Row& r : rows) {
        PcmWave out;
        std::string error;
        EXPECT_FALSE(ParseWave(r.bytes, out, error)) << r.name;
        EXPECT_FALSE(error.empty()) << r.name;
    }
}

}  // namespace
