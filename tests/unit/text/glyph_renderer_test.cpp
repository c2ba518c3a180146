/*
 * Renders short texts into small bitmaps and checks single pixel and mask bytes. Tests reach the
 * renderer by two routes: RenderGlyphs takes a font, colour and position directly, while
 * DrawBitmapText takes them from a font slot and from the bitmap's own style, colours and cursor.
 * Where exact coverage matters, glyphs are planted in fonts.custom before the draw. The last tests
 * draw nothing: they change a slot's box, weight or face and read the slot back.
 */
#include "text/glyph_renderer.h"

#include <cstring>
#include <vector>

#include "text/message.h"
#include "text_fixture.h"

namespace {

class RenderTest : public TextTest {
protected:
    FakeFont font;
    void SetUp() override {
        TextTest::SetUp();
        // font holds a pointer to the table and not a copy, so glyphs a test adds later are found
        // by direct RenderGlyphs calls too.
        font.custom = &fonts.custom;
    }
};

TEST_F(RenderTest, CoverageLevelsBlendTowardTheColour) {
    Bitmap& b = MakeBitmap(1, 16, 16);
    fonts.custom['A'] = MakeGlyph({{64, 1, 32, 16, 0}});
    RenderGlyphs(b, font, 0xFFFFFF, "A", 0, 0, -1, false);
    struct Row {
        int x, value;
    };
    // a = 255 at 64, else level * 4; p + (c - p) * a / 255 truncated.
    for (auto [x, value] : std::initializer_list<Row>{{0, 255}, {1, 4}, {2, 128}, {3, 64}, {4, 0}})
        for (int j = 0; j < 3; ++j) EXPECT_EQ(Px(b, x, 0, j), value) << "x " << x << " byte " << j;
    // Over a light pixel the blend moves down, truncating toward zero.
    b.PixelAt(5, 1)[0] = 200;
    fonts.custom['B'] = MakeGlyph({{0, 0, 0, 0, 0, 1}}, 11);
    RenderGlyphs(b, font, 0, "B", 0, 0, -1, false);
    // 200 * 4 / 255 is 3, so 197 is expected; rounding the negative step down would give 196.
    EXPECT_EQ(Px(b, 5, 1, 0), 200 - 200 * 4 / 255);
}

// The blend rule written out, on every destination byte and coverage level
// in each channel, for every colour byte: rows of 65 pixels run through the
// vector blocks and their tail.
TEST_F(RenderTest, BlendFollowsTheRuleOnEveryByteLevelAndColour) {
    std::vector<std::vector<uint8_t>> rows(256, std::vector<uint8_t>(65));
    for (auto& row : rows)
        for (int v = 0; v <= 64; ++v) row[size_t(v)] = uint8_t(v);
    fonts.custom['A'] = MakeGlyph(rows);
    Bitmap& b = MakeBitmap(1, 65, 256);
    // The cast wraps at 256: row 200 gives 200, 29 and 114. Down the 256 rows each channel
    // therefore meets each byte value once.
    const auto dest = [](int y, int j) { return uint8_t(y + j * 85); };
    for (int c = 0; c < 256; ++c) {
        // As c runs from 0 to 255, each of the three expressions also takes each byte value once,
        // so no channel misses a colour.
        const int colour[3] = {c, c ^ 0x5A, 255 - c};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 65; ++x)
                for (int j = 0; j < 3; ++j) b.PixelAt(x, y)[j] = dest(y, j);
        RenderGlyphs(b, font, uint32_t(colour[0] | colour[1] << 8 | colour[2] << 16), "A", 0, 0, -1,
                     false);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 65; ++x)
                for (int j = 0; j < 3; ++j) {
                    const int p = dest(y, j), a = x >= 64 ? 255 : x * 4;
                    const int want = p + (colour[j] - p) * a / 255;
                    // FAIL leaves the test at the first mismatch; about 12.8 million bytes are
                    // compared, and a broken rule could otherwise flood the log.
                    if (Px(b, x, y, j) != want)
                        FAIL() << "p " << p << " c " << colour[j] << " a " << a << ": "
                               << Px(b, x, y, j) << " not " << want;
                }
    }
}

TEST_F(RenderTest, MaskTakesTheLargerCoverageWithoutBackground) {
    Bitmap& b = MakeBitmap(1, 8, 16, true);
    fonts.custom['A'] = MakeGlyph({{32, 32, 64}});
    *b.MaskAt(0, 0) = 200;
    *b.MaskAt(1, 0) = 0;
    *b.MaskAt(2, 0) = 0;
    // Levels 32, 32 and 64 mean 128, 128 and 255. The first mask byte already holds 200, which is
    // larger and stays; the others rise from 0.
    RenderGlyphs(b, font, 0xFFFFFF, "A", 0, 0, -1, false);
    EXPECT_EQ(*b.MaskAt(0, 0), 200);
    EXPECT_EQ(*b.MaskAt(1, 0), 128);
    EXPECT_EQ(*b.MaskAt(2, 0), 255);
}

TEST_F(RenderTest, OpaqueStyleFillsTheExtentInColorrefOrder) {
    Bitmap& b = MakeBitmap(1, 32, 20, true);
    std::memset(b.mask.data(), 0, b.mask.size());
    b.textStyle = kOpaque;
    b.textColor = 0xFF;
    b.backColor = 0xFF;
    b.cursorX = 2;
    b.cursorY = 1;
    fonts.custom['A'] = MakeGlyph({{64}});
    CreateFontSlots(m);
    // Two glyphs of advance 8 make an extent 16 wide. From the cursor at (2, 1) it covers columns
    // 2 to 17 and rows 1 to 16, so column 18 and row 17 are the first ones outside.
    DrawBitmapText(m, b, 0, "AA");
    // Glyph: pixel byte 0 = 255. Background: the COLORREF's red = pixel byte 2.
    EXPECT_EQ(Px(b, 2, 1, 0), 255);
    EXPECT_EQ(Px(b, 2, 1, 2), 0);
    EXPECT_EQ(Px(b, 3, 1, 2), 255);
    EXPECT_EQ(Px(b, 3, 1, 0), 0);
    EXPECT_EQ(Px(b, 17, 16, 2), 255);  // the whole 16 x 16 extent
    EXPECT_EQ(Px(b, 18, 1, 2), 0);
    EXPECT_EQ(Px(b, 2, 17, 2), 0);
    EXPECT_EQ(*b.MaskAt(17, 16), 255);
    EXPECT_EQ(*b.MaskAt(18, 16), 0);
    EXPECT_EQ(b.cursorX, 18);
}

TEST_F(RenderTest, TintRunsDownEachBlackBox) {
    Bitmap& b = MakeBitmap(1, 32, 16);
    b.glyphFlag = 1;
    b.glyphTint = {0, 0, 16};
    std::vector<std::vector<uint8_t>> rows(12, std::vector<uint8_t>{64});
    fonts.custom['A'] = MakeGlyph(rows);
    RenderGlyphs(b, font, 0xFFFFFF, "AA", 0, 0, -1, true);
    EXPECT_EQ(Px(b, 0, 0, 2), 255);
    // Tint adds 16 to byte 2 per row: 255 + 11 * 16 = 431, which wraps to 175.
    EXPECT_EQ(Px(b, 0, 11, 2), (255 + 11 * 16) % 256);
    EXPECT_EQ(Px(b, 0, 11, 0), 255);
    EXPECT_EQ(Px(b, 8, 0, 2), 255);  // the next character starts again
}

TEST_F(RenderTest, StylesTintOnlyTheFinalPass) {
    struct Row {
        uint8_t style;
        bool tinted;
        bool shadow;
    };
    std::vector<std::vector<uint8_t>> rows(2, std::vector<uint8_t>{64});
    fonts.custom['A'] = MakeGlyph(rows);
    for (auto row : std::initializer_list<Row>{{kTransparent, true, false},
                                               {kOpaque, false, false},
                                               {kShadow, true, true},
                                               {kOpaqueShadow, true, true}}) {
        Bitmap& b = MakeBitmap(1, 16, 16);
        CreateFontSlots(m);
        b.textStyle = row.style;
        b.glyphFlag = 1;
        b.glyphTint = {0, 0, 16};
        b.textColor = 0x808080;
        b.shadowColor = 0x0000FF;
        b.backColor = 0x00FF00;
        b.shadowDx = 3;
        b.shadowDy = 0;
        DrawBitmapText(m, b, 0, "A");
        // Row 1 is one tint step down: 0x80 + 0x10 = 0x90. The plain opaque style stays at 0x80.
        EXPECT_EQ(Px(b, 0, 1, 2), row.tinted ? 0x90 : 0x80) << int(row.style);
        // The glyph is one pixel wide and the background colour has 0 in this byte, so 0xFF in
        // column 3 comes from the shadow.
        EXPECT_EQ(Px(b, 3, 0, 0), row.shadow ? 0xFF : 0) << int(row.style);
        if (row.style == kOpaque) {
            EXPECT_EQ(Px(b, 5, 5, 1), 0xFF);
        }
    }
}

TEST_F(RenderTest, WritesAreClippedToTheBitmap) {
    struct Row {
        int16_t x, y, dx, dy;
        uint8_t style;
    };
    for (auto row : std::initializer_list<Row>{{-3, 0, 1, 1, kTransparent},
                                               {5, 5, 1, 1, kOpaqueShadow},
                                               {0, 0, -4, -4, kShadow},
                                               {3000, 3000, 1, 1, kOpaque},
                                               {-20, -20, -5, -5, kOpaqueShadow}}) {
        Bitmap& b = MakeBitmap(1, 8, 8, true);
        CreateFontSlots(m);
        b.cursorX = row.x;
        b.cursorY = row.y;
        b.shadowDx = row.dx;
        b.shadowDy = row.dy;
        b.textStyle = row.style;
        b.backColor = 0x123456;
        size_t pixels = b.pixels.size(), mask = b.mask.size();
        DrawBitmapText(m, b, 0, "\x82\xA0W");
        EXPECT_EQ(b.pixels.size(), pixels);
        EXPECT_EQ(b.mask.size(), mask);
    }
    // A glyph half off the left edge shows its right half at column 0.
    Bitmap& b = MakeBitmap(1, 8, 16);
    RenderGlyphs(b, font, 0xFFFFFF, "A", -2, 0, -1, false);
    EXPECT_TRUE(Inked(b, 0, 0));
    EXPECT_TRUE(Inked(b, 1, 0));
    EXPECT_FALSE(Inked(b, 2, 0));
}

TEST_F(RenderTest, FailedGlyphLeavesAnAverageGap) {
    Bitmap& b = MakeBitmap(1, 32, 16);
    // The literal is split because 'A' is a hex digit and would otherwise be read as part of the
    // \x7F escape.
    RenderGlyphs(b, font, 0xFFFFFF,
                 "\x7F"
                 "A",
                 0, 0, -1, false);
    // The glyph that cannot be made still moves the pen by 8 columns, so A starts at column 8.
    for (int x = 0; x < 8; ++x) EXPECT_FALSE(Inked(b, x, 5)) << x;
    EXPECT_TRUE(Inked(b, 8, 5));
}

TEST_F(RenderTest, LoneLeadByteDrawsNothing) {
    Bitmap& b = MakeBitmap(1, 32, 16);
    // The explicit length keeps the zero byte that follows the lead byte 0x81. Z is not drawn
    // either: nothing after the broken pair reaches the bitmap.
    std::string text("A\x81\0Z", 4);
    RenderGlyphs(b, font, 0xFFFFFF, text, 0, 0, -1, false);
    EXPECT_TRUE(Inked(b, 0, 5));
    for (int x = 8; x < 32; ++x) EXPECT_FALSE(Inked(b, x, 5)) << x;
}

TEST_F(RenderTest, BlankGlyphAdvancesOnly) {
    Bitmap& b = MakeBitmap(1, 32, 16);
    RenderGlyphs(b, font, 0xFFFFFF, " A", 0, 0, -1, false);
    EXPECT_FALSE(Inked(b, 0, 5));
    EXPECT_TRUE(Inked(b, 8, 5));
}

TEST_F(RenderTest, SlotWithoutFontDrawsNothing) {
    tm.platform.fonts = &NullDevices::fonts;
    Bitmap& b = MakeBitmap(1, 32, 16);
    DrawBitmapText(m, b, 0, "AB");
    DrawBitmapText(m, b, 12, "AB");  // no such font slot
    for (int x = 0; x < 32; ++x) EXPECT_FALSE(Inked(b, x, 5)) << x;
    EXPECT_EQ(b.cursorX, 0);
}

TEST_F(RenderTest, FontIsRealisedOnlyAfterAChange) {
    Bitmap& b = MakeBitmap(1, 64, 16);
    int before = fonts.realized;
    DrawBitmapText(m, b, 0, "A");
    DrawBitmapText(m, b, 0, "A");
    EXPECT_EQ(fonts.realized, before + 1);
    SetFontBox(m, 0, 12, 24);
    DrawBitmapText(m, b, 0, "A");
    EXPECT_EQ(fonts.realized, before + 2);
    EXPECT_EQ(fonts.last.height, 24);
    EXPECT_EQ(fonts.last.width, 12);
    EXPECT_EQ(fonts.last.faceBytes, "SimHei");
    EXPECT_EQ(fonts.last.charset, 134);
    EXPECT_EQ(fonts.last.pitchAndFamily, 0x31);
    // 24 is three advances of 8 from the draws above; the empty text adds none.
    DrawBitmapText(m, b, 0, "");
    EXPECT_EQ(b.cursorX, 24);
}

TEST_F(RenderTest, FontBoxKeepsTheBaseAspect) {
    struct Row {
        int w, h, height, width;
    };
    // The result is the largest box twice as high as wide that fits: 24 x 16 is limited by its
    // height and gives 8 x 16, 4 x 16 by its width and gives 4 x 8.
    for (auto r : std::initializer_list<Row>{
             {12, 24, 24, 12}, {16, 16, 16, 8}, {24, 16, 16, 8}, {4, 16, 8, 4}}) {
        SetFontBox(m, 1, r.w, r.h);
        FontRequest q = FontRequestOf(*GetFontSlot(m, 1));
        EXPECT_EQ(q.height, r.height) << r.w << "x" << r.h;
        EXPECT_EQ(q.width, r.width) << r.w << "x" << r.h;
    }
}

TEST_F(RenderTest, WeightTable) {
    struct Row {
        uint8_t index;
        int weight;
    };
    // A large index is no error: 11 and 200 both give 400, the same weight as index 0.
    for (auto [index, weight] :
         std::initializer_list<Row>{{0, 400}, {5, 400}, {1, 0}, {10, 900}, {11, 400}, {200, 400}}) {
        SetFontWeight(m, 2, index);
        EXPECT_EQ(GetFontSlot(m, 2)->weight, weight) << int(index);
    }
}

TEST_F(RenderTest, FaceNamesLoseUnderscoresAndAreCut) {
    char name[] = "MS_Gothic_0123456789012345678901234567";
    SetFontFace(m, 3, name);
    EXPECT_STREQ(name, "MS Gothic 0123456789012345678901234567");
    // The slot keeps the first 31 of the 38 characters, while the caller's own buffer loses its
    // underscores but stays whole.
    EXPECT_EQ(std::string(GetFontSlot(m, 3)->faceName.data()), std::string(name, 31));
}

TEST_F(RenderTest, ListedFacesBeyondTheListChangeNothing) {
    fonts.faces = {{"IPA_Gothic", 0x30, 8, 16}};
    EnumerateFaces(m);
    ASSERT_EQ(FaceCount(m), 1u);
    SelectListedFace(m, 0, 1);
    EXPECT_STREQ(GetFontSlot(m, 0)->faceName.data(), "SimHei");
    EXPECT_EQ(GetFaceName(m, 1), nullptr);
    EXPECT_EQ(GetFaceWidth(m, 7), 0);
    // 0x10000 has zero in its low 16 bits, so it selects face 0, and the slot also takes over the
    // face's width of 8.
    SelectListedFace(m, 0, 0x10000);  // the low 16 bits count
    EXPECT_STREQ(GetFontSlot(m, 0)->faceName.data(), "IPA Gothic");
    EXPECT_STREQ(GetFaceName(m, 0), "IPA Gothic");
    EXPECT_EQ(GetFontSlot(m, 0)->boxWidth, 8);
}

}  // namespace
