// Pictures as the player sees them: layers composed with their keys, masks and
// opacity, images from an image archive, wipes, and the graphics error boxes,
// read back from the headless engine's screenshots.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/png_read.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// One channel blended as the engine does: d + floor((c - d) * a / 256).
uint8_t Blend(int d, int c, int a) {
    // The signed product can be negative when the new channel is darker than the old one, and
    // integer division rounds toward zero, so the two signs need separate handling to give a true
    // floor.
    const int p = (c - d) * a;
    // Adding 255 before dividing rounds the magnitude up, which is a floor for negative values.
    // Blend(100, 0, 255) has p = -25500, so it subtracts 25755 / 256 = 100 and gives 0; plain
    // division would give 1. Since the divisor is 256, an alpha of 255 is not quite a full
    // replacement: Blend(100, 255, 255) is 254.
    return uint8_t(d + (p >= 0 ? p / 256 : -((-p + 255) / 256)));
}
// Blends one layer onto the picture below it. Several layers are predicted by nesting calls from
// the bottom up, because each step rounds and the order affects the result.
Rgb Blend(Rgb d, Rgb c, int a) {
    return {Blend(d[0], c[0], a), Blend(d[1], c[1], a), Blend(d[2], c[2], a)};
}

// Turns the bytes into decimal text so that a failed comparison prints readable colours.
std::string Describe(Rgb c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

struct Probe {
    const char* name;
    int x, y;
    Rgb expect;  // red, green, blue
};

// The size is checked before any pixel is read, so probes inside width and height stay inside the
// image. The ASSERT macros return from this helper only; the calling test carries on after a
// failure here.
void ExpectPixels(const std::string& png, const std::vector<Probe>& probes, int width, int height) {
    std::optional<RgbImage> shot = ReadPng(png);
    ASSERT_TRUE(shot) << png;
    ASSERT_EQ(shot->width, width);
    ASSERT_EQ(shot->height, height);
    for (const Probe& p : probes)
        EXPECT_EQ(Describe(shot->At(p.x, p.y)), Describe(p.expect)) << p.name << " in " << png;
}

// The braced list builds the string from exactly these bytes, so zero bytes are kept. Le32 relies
// on the same thing.
std::string Le16(int v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
std::string Le32(uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// A 24-bit image entry: a BMP file, rows bottom-up and padded to 4 bytes,
// followed by its mask plane when one is given. rgb rows are top-down.
std::string ImageEntry(int w, int h, const std::vector<Rgb>& rgb, const std::string& mask) {
    // Rounds the row length up to a multiple of 4: a width of 3 needs 9 bytes and gets 12. The
    // caller must supply w * h colours, and a mask that is either empty or w * h bytes long.
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    std::string pixels;
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const Rgb& c = rgb[size_t(y * w + x)];
            // BMP stores a 24-bit pixel as blue, green, red, the reverse of Rgb.
            row += {char(c[2]), char(c[1]), char(c[0])};
        }
        row.resize(size_t(rowBytes), '\0');
        pixels += row;
    }
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. A 3 by 2 image has 24
    // pixel bytes and so a size of 78; the mask plane that follows is not counted.
    const uint32_t fileSize = 54 + uint32_t(pixels.size());
    // The first reserved word of the file header is set to 1 when a mask plane follows and is 0
    // otherwise.
    std::string bmp = "BM" + Le32(fileSize) + Le16(mask.empty() ? 0 : 1) + Le16(0) + Le32(54);
    bmp += Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(24) + Le32(0);
    bmp += Le32(uint32_t(pixels.size())) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    std::string maskRows;  // bottom-up like the pixels
    // Mask rows hold one byte per pixel and are not padded, unlike the pixel rows. An empty mask
    // ends the loop at once and adds nothing.
    for (int y = h - 1; y >= 0 && !mask.empty(); --y)
        maskRows += mask.substr(size_t(y * w), size_t(w));
    return bmp + pixels + maskRows;
}

// Entries are packed in the order given, and the scripts' LoadImage calls pick them by that
// position, starting at 0. File names are relative to the game folder.
void ArchiveImages(const GameFolder& game, const std::vector<std::string>& entries, bool pack) {
    std::string command = ShellQuote(BuildPath("sciarc")) + " create " + (pack ? "--pack " : "") +
                          ShellQuote(game.Path("images.arc").string());
    for (const std::string& e : entries) command += " " + ShellQuote(game.Path(e).string());
    std::string err;
    ASSERT_EQ(RunCommand(command, nullptr, &err), 0) << err;
}

TEST(Graphics, LayersComposeWithKeyMaskAndOpacity) {
    GameFolder game("graphics_layers");
    game.AddScripts({R"(
        OpenSystem 64, 48, 1, 6, s0, g0
        SetWindowTitle "Layers"
        CreateBitmap 0, 64, 48, 0
        ; 1: the opaque background
        CreateBitmap 1, 64, 48, 0
        FillBitmap 1, 200, 100, 50, 0
        ; 2: keyed, the left half in the key colour (blue 1, green 2, red 3)
        CreateBitmap 2, 64, 48, 0
        FillBitmap 2, 10, 20, 30, 0
        FillBitmapRect 2, 0, 0, 32, 48, 3, 2, 1, 0
        SetKeyColor 2, 1, 2, 3
        EnableColorKey 2, 1
        ; 3: masked, the bottom half at mask 128
        CreateBitmap 3, 64, 48, 1
        FillBitmap 3, 0, 0, 255, 0
        FillBitmapRect 3, 0, 24, 64, 24, 0, 0, 255, 128
        ; 4: masked at 200 on the right strip, limited by an opacity level of 64
        CreateBitmap 4, 64, 48, 1
        FillBitmap 4, 255, 255, 255, 0
        FillBitmapRect 4, 48, 0, 16, 48, 255, 255, 255, 200
        SetBitmapOpacity 4, 64
        SetLayers 4
        ShowLayer 1, 1
        ShowLayer 2, 1
        ShowLayer 3, 1
        ShowLayer 4, 1
        ShowValueBox "open", g0
idle:   Wait 1000
        Jump idle
)"});
    // The script idles in an endless loop, so the time limit is what ends this run.
    RunResult r = game.Run({"--max-time", "300", "--screenshot", game.Path("shot.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.All("messagebox").size(), 1u);
    EXPECT_EQ(r.All("messagebox")[0].Str("text"), "0");
    ASSERT_FALSE(r.All("window").empty());
    EXPECT_EQ(r.All("window")[0].Num("width"), 64);
    EXPECT_EQ(r.All("window")[0].Num("height"), 48);
    ASSERT_FALSE(r.All("title").empty());
    EXPECT_EQ(r.All("title").back().Str("text"), "Layers");

    // The probes sit on both sides of x = 32, x = 48 and y = 24, where the script's rectangles
    // meet. With the level acting as a cap, the red channel at (56, 8) is 10 + 245 * 64 / 256 = 71
    // once floored; multiplying mask and level together would give a lower value.
    const Rgb back = {200, 100, 50}, keyed = {10, 20, 30}, blue = {0, 0, 255},
              white = {255, 255, 255};
    ExpectPixels(game.Path("shot.png").string(),
                 {
                     {"key colour shows the background", 8, 8, back},
                     {"keyed layer elsewhere", 40, 8, keyed},
                     {"mask 128 over the background", 8, 40, Blend(back, blue, 128)},
                     {"mask 128 over the keyed layer", 40, 40, Blend(keyed, blue, 128)},
                     {"level caps mask 200 at 64", 56, 8, Blend(keyed, white, 64)},
                     {"all four layers", 56, 40, Blend(Blend(keyed, blue, 128), white, 64)},
                     {"mask 0 leaves the picture", 47, 47, Blend(keyed, blue, 128)},
                     {"last pixel", 63, 47, Blend(Blend(keyed, blue, 128), white, 64)},
                 },
                 64, 48);
}

TEST(Graphics, ImagesFromAnArchiveAndABrokenEntry) {
    GameFolder game("graphics_images");
    // Width 3: every row of the entry is padded, which the load must drop.
    const std::vector<Rgb> rgb = {{255, 0, 0},  {0, 255, 0},   {0, 0, 255},
                                  {10, 20, 30}, {250, 128, 1}, {77, 66, 55}};
    // The explicit length of 6 is needed because the mask contains a zero byte, which would
    // otherwise end the string after its first byte. Read top-down, the mask rows are 255, 0, 128
    // and 255, 64, 1.
    game.WriteFile("masked.bmp", ImageEntry(3, 2, rgb, std::string("\xff\x00\x80\xff\x40\x01", 6)));
    game.WriteFile("opaque.bmp", ImageEntry(3, 2, rgb, ""));
    ArchiveImages(game, {"masked.bmp", "opaque.bmp", "masked.bmp"}, true);
    // The archive ends inside its last entry, as a copy cut short would.
    const std::string archive = game.ReadFile("images.arc");
    // The first two entries must stay whole, since the script loads them before it reaches the
    // damaged third one.
    game.WriteFile("images.arc", archive.substr(0, archive.size() - 10));
    game.AddScripts({R"(
        OpenSystem 8, 4, 1, 5, s0, g0
        CreateBitmap 0, 8, 4, 0
        CreateBitmap 1, 8, 4, 0
        FillBitmap 1, 100, 100, 100, 0
        OpenImageArchive 0, g1, "images.arc"
        LoadImage 3, 0, 1, g3
        LoadImage 2, 0, 0, g2
        GetBitmapSize 2, g4, g5
        SetLayers 3
        ShowLayer 1, 1
        ShowLayer 2, 1
        ShowLayer 3, 0
        ShowValueBox "archive", g1
        ShowValueBox "load", g2
        ShowValueBox "size", g4
        ShowValueBox "size", g5
        Wait 200
        LoadImage 4, 0, 2, g6
        ShowValueBox "never", g6
)"});
    // The screenshot at 100 falls within the script's Wait 200, after the layers are set up and
    // before the failing load stops the run.
    RunResult r =
        game.Run({"--max-time", "600", "--screenshot-at", "100:" + game.Path("shot.png").string()});
    ASSERT_EQ(r.exitCode, 2) << r.stderrText;  // the broken entry's script error
    auto boxes = r.All("messagebox");
    // Four value boxes and one error box. The exact count also proves that the "never" box after
    // the failed load did not appear.
    ASSERT_EQ(boxes.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(boxes[size_t(i)].Str("text"),
                  std::vector<std::string>({"0", "0", "3", "2"})[size_t(i)]);
    // The broken entry: ErrorCode 6 from LoadImage stops the machine.
    EXPECT_EQ(boxes[4].Str("caption"), "SCI System Data Error");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    const std::string text = boxes[4].Str("text");
    EXPECT_EQ(text.rfind("Task:0\nCommand:$702\n", 0), 0u) << text;
    EXPECT_NE(text.find("ファイルエラー"), std::string::npos) << text;
    EXPECT_EQ(boxes[4].Num("flags"), 16);

    // The mask 1 probe checks rounding down: red goes from 100 towards 77, a change of -23 / 256,
    // which floors to -1 and gives 99. Rounding toward zero would leave it at 100.
    const Rgb back = {100, 100, 100};
    ExpectPixels(game.Path("shot.png").string(),
                 {
                     {"mask 255 is blended with 255", 0, 0, Blend(back, rgb[0], 255)},
                     {"mask 0 leaves the background", 1, 0, back},
                     {"mask 128", 2, 0, Blend(back, rgb[2], 128)},
                     {"second row, mask 255", 0, 1, Blend(back, rgb[3], 255)},
                     {"second row, mask 64", 1, 1, Blend(back, rgb[4], 64)},
                     {"second row, mask 1", 2, 1, Blend(back, rgb[5], 1)},
                     {"outside the image", 5, 2, back},
                 },
                 8, 4);
}

TEST(Graphics, ARowWipeRevealsTheNewPictureStepByStep) {
    GameFolder game("graphics_wipe");
    game.AddScripts({R"(
        OpenSystem 16, 16, 1, 4, s0, g0
        CreateBitmap 0, 16, 16, 0
        CreateBitmap 1, 16, 16, 0
        CreateBitmap 2, 16, 16, 0
        FillBitmap 1, 0, 0, 0, 0
        FillBitmap 2, 255, 255, 0, 0
        SetLayers 1
        ShowLayer 1, 1
        Wait 100
        SetWipeSpeed 1, 100
        StartWipe 1, 2, 1, 0, 0, 0, 0, 16, 16
        ShowValueBox "done", 0
idle:   Wait 1000
        Jump idle
)"});
    // The wipe starts at about 100 and takes eight steps of 100 ms, so 400 lands partway through
    // and the final screenshot at 2000 comes well after its end.
    RunResult r =
        game.Run({"--max-time", "2000", "--screenshot-at", "400:" + game.Path("mid.png").string(),
                  "--screenshot", game.Path("end.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.All("messagebox").size(), 1u);
    // Pattern 1 changes the rows with i mod 8 = k in step k, one step per 100 ms.
    std::optional<RgbImage> mid = ReadPng(game.Path("mid.png").string());
    ASSERT_TRUE(mid);
    int changed = 0;
    for (int y = 0; y < 16; ++y) {
        const Rgb yellow = {255, 255, 0};
        // Column 0 decides the state of the row, and the other columns must agree with it, so a
        // partly changed row fails.
        const bool rowChanged = mid->At(0, y) == yellow;
        for (int x = 1; x < 16; ++x)
            EXPECT_EQ(mid->At(x, y) == yellow, rowChanged) << "row " << y << " column " << x;
        if (rowChanged) {
            // Rows 8 apart share the same remainder and must change together. The modulo makes the
            // check work from either row of a pair, such as 2 and 10.
            EXPECT_EQ(mid->At(0, (y + 8) % 16), (Rgb{255, 255, 0}))
                << "rows " << y << " and " << y + 8;
            ++changed;
        }
    }
    // Only a partial change is required, not an exact row count, so small timing differences do
    // not fail the test.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 16);
    EXPECT_EQ(mid->At(0, 0), (Rgb{255, 255, 0})) << "step 0 changes row 0 first";
    // Rows 7 and 15 belong to the last step, k = 7, so finding them yellow shows that the wipe ran
    // to completion.
    ExpectPixels(game.Path("end.png").string(),
                 {{"top left", 0, 0, {255, 255, 0}},
                  {"bottom right", 15, 15, {255, 255, 0}},
                  {"row 7", 3, 7, {255, 255, 0}}},
                 16, 16);
}

TEST(Graphics, SetWipeSpeedOnAnEmptySlotShowsItsBoxAndGoesOn) {
    GameFolder game("graphics_wipe_speed");
    // No bitmap is created in slot 3, which is what triggers the error box. EndAllTasks finishes
    // the run, so no time limit is passed.
    game.AddScripts({R"(
        OpenSystem 16, 16, 1, 4, s0, g0
        SetWipeSpeed 3, 50
        ShowValueBox "after", 7
        EndAllTasks
)"});
    RunResult r = game.Run({"--codepage", "932"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = r.All("messagebox");
    // The order matters: the error box comes first, then the "after" box, which together with exit
    // code 0 shows that the script continued past the error.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Str("caption"), "Error");
    EXPECT_EQ(boxes[0].Str("text"), "SetWipeSpeed: ビットマップが未登録です(BMP=3)");
    EXPECT_EQ(boxes[1].Str("text"), "7");
}

}  // namespace
