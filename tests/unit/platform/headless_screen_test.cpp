/*
 * Presents a small picture on a HeadlessScreen, reads it back as display pixels and as a PNG file,
 * and checks which virtual desktop modes are accepted. Open must come before Present, and the
 * screenshot shows what was last presented.
 */
#include "platform/headless/headless_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace {

// Reads a big-endian number, the byte order PNG uses. The caller must make sure that at + 3 lies
// inside the vector.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(HeadlessScreen, ScreenshotIsAnRgbPngOfTheWindow) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.Open(false, 6, 4));
    std::vector<uint8_t> pixels(6 * 4 * 3, 0);
    pixels[0] = 10;  // bottom-left pixel, blue byte
    ASSERT_TRUE(screen.Present({pixels.data(), 6, 4, 18}, {0, 0, 6, 4}));
    // Rows top-down in red green blue: the bottom-left pixel is in the last row.
    EXPECT_EQ(screen.DisplayPixels()[(3 * 6) * 3 + 2], 10);

    auto path = std::filesystem::temp_directory_path() /
                ("vomarin_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(screen.WriteScreenshot(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, so the fixed offsets read
    // below, up to 25, exist.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(Be32(png, 16), 6u);  // IHDR width, height, 8 bits, colour type 2 (RGB)
    EXPECT_EQ(Be32(png, 20), 4u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
    EXPECT_FALSE(screen.WriteScreenshot("/nonexistent-dir/x.png"));
}

TEST(HeadlessScreen, VirtualModes) {
    HeadlessScreen screen;
    EXPECT_EQ(screen.DesktopWidth(), 1920);
    EXPECT_EQ(screen.DesktopDepth(), 32);
    for (int bits : {16, 24, 32}) EXPECT_TRUE(screen.SetVirtualDepth(bits)) << bits;
    EXPECT_FALSE(screen.SetVirtualDepth(8));
    EXPECT_TRUE(screen.SetVirtualResolution(800, 600));
    EXPECT_EQ(screen.DesktopWidth(), 800);
    // A refused mode must leave the 800x600 desktop in force, as the display width checked after
    // Open shows.
    EXPECT_FALSE(screen.SetVirtualResolution(2560, 1440));
    ASSERT_TRUE(screen.Open(true, 400, 200));
    EXPECT_EQ(screen.DisplayWidth(), 800);  // full screen covers the desktop, letterboxed
}

}  // namespace
