/*
 * Runs FreeTypeFonts and its table of substitute faces against the fonts installed on the machine,
 * so WenQuanYi Zen Hei Mono and the IPA fonts must be present. A request carries a face name as
 * code page bytes; Resolve picks a family and file for it, Realize turns it into a usable font,
 * and that font gives glyphs, metrics and text widths. The expected numbers follow GDI: cell
 * height, average width, 65 grey levels and rows padded to four bytes. Fonts realised from the
 * same FreeTypeFonts share its glyph cache.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/shared/codepage.h"
#include "platform/shared/font_substitutes.h"
#include "platform/shared/fonts_freetype.h"

namespace {

// "ＭＳ ゴシック" and "IPAゴシック", in UTF-8.
const std::string kMsGothicUtf8 =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
const std::string kIpaGothicUtf8 = "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

// The charset defaults to 134, GB2312. The face is a byte string in a code page and not UTF-8, so
// Japanese names go through FromUtf8 with 932 before they get here.
FontRequest Request(std::string face, int height, int width, uint8_t charset = 134) {
    FontRequest r;
    r.faceBytes = std::move(face);
    r.height = height;
    r.width = width;
    r.charset = charset;
    r.pitchAndFamily = 0x31;  // FIXED_PITCH | FF_MODERN, as the font slots ask
    return r;
}

class FontsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so the glyph cache, the raster count and the
    // cache switch never carry over from one test to the next.
    FreeTypeFonts fonts;
};

TEST(FaceSubstitutes, BuiltInAndNormalisedNames) {
    FaceSubstitutes table;
    struct Row {
        std::string name, first;
    };
    for (const auto& row :
         std::initializer_list<Row>{{"SimHei", "WenQuanYi Zen Hei Mono"},
                                    {"simhei", "WenQuanYi Zen Hei Mono"},
                                    {"  SIMHEI ", "WenQuanYi Zen Hei Mono"},
                                    {kMsGothicUtf8, "IPAGothic"},
                                    {"MS Gothic", "IPAGothic"},
                                    {"\xEF\xBC\xAD\xEF\xBC\xB3\xE3\x80\x80\xE3\x82\xB4\xE3\x82\xB7"
                                     "\xE3\x83\x83\xE3\x82\xAF",
                                     "IPAGothic"},  // full-width letters and an ideographic space
                                    {"MS Mincho", "IPAMincho"},
                                    {"NoSuchFace", ""}}) {
        const auto& families = table.Lookup(row.name);
        // An unknown name gives an empty list, on which front() would be undefined, so the row for
        // NoSuchFace compares an empty string instead.
        EXPECT_EQ(families.empty() ? "" : families.front(), row.first) << row.name;
    }
}

TEST(FaceSubstitutes, FileLinesExtendAndReplace) {
    FaceSubstitutes table;
    int n = table.Parse(
        "# comment\n"
        "\n"
        "no equals sign here\n"
        "SimHei = My Hei ,  Other Hei\r\n"
        "Fancy Face = Serif One\n"
        " = nameless\n");
    // Only the SimHei and Fancy Face lines count. The comment, the blank line, the line without an
    // equals sign and the one with an empty name are skipped without failing the parse.
    EXPECT_EQ(n, 2);
    // Exactly two entries means that the line replaced the built-in WenQuanYi substitute and did
    // not add to it. The spaces around the comma and the carriage return must be trimmed, or the
    // names below would not compare equal.
    ASSERT_EQ(table.Lookup("SimHei").size(), 2u);
    EXPECT_EQ(table.Lookup("SimHei")[0], "My Hei");
    EXPECT_EQ(table.Lookup("SimHei")[1], "Other Hei");
    ASSERT_EQ(table.Lookup("fancy face").size(), 1u);
    EXPECT_TRUE(table.Lookup("").empty());
}

TEST(FaceSubstitutes, ShippedTableParses) {
    FaceSubstitutes table;
    ASSERT_TRUE(table.LoadFile(std::string(VOMARIN_SOURCE_DIR) +
                               "/platform/shared/fonts/face_substitutes.txt"));
    EXPECT_EQ(table.Lookup("MS PGothic").front(), "IPAPGothic");
    EXPECT_FALSE(table.LoadFile("/nonexistent/face_substitutes.txt"));
}

TEST(Fonts, CoverageLevels) {
    struct Row {
        int in, out;
    };
    // The rows agree with in * 64 / 255 rounded to the nearest whole number: 1 gives 0.25 and so
    // 0, 2 gives 0.502 and so 1, 254 gives 63.75 and so 64.
    for (auto [in, out] : std::initializer_list<Row>{
             {0, 0}, {1, 0}, {2, 1}, {4, 1}, {128, 32}, {254, 64}, {255, 64}})
        EXPECT_EQ(CoverageLevel(uint8_t(in)), out) << in;
}

TEST_F(FontsTest, FacesResolveThroughTheTable) {
    struct Row {
        std::string faceBytes;
        uint8_t charset;
        std::string family;
    };
    for (const auto& row :
         std::initializer_list<Row>{{"SimHei", 134, "WenQuanYi Zen Hei Mono"},
                                    {FromUtf8(kMsGothicUtf8, 932), 128, "IPAGothic"},
                                    // a listed (Shift-JIS) name on a GB2312 slot
                                    {FromUtf8(kMsGothicUtf8, 932), 134, "IPAGothic"},
                                    {"MS Mincho", 128, "IPAMincho"},
                                    {"WenQuanYi Zen Hei Mono", 134, "WenQuanYi Zen Hei Mono"}}) {
        // The name has to be recognised from its bytes even when the charset points to another
        // code page, as in the row that pairs Shift-JIS bytes with charset 134.
        auto resolved = fonts.Resolve(Request(row.faceBytes, 16, 8, row.charset));
        EXPECT_EQ(resolved.family, row.family) << row.faceBytes;
    }
}

TEST_F(FontsTest, MissingFaceFallsBackToOneWithTheLanguage) {
    for (uint8_t charset : {uint8_t(128), uint8_t(134)}) {
        auto font = fonts.Realize(Request("No Such Face Anywhere", 16, 0, charset));
        ASSERT_TRUE(font) << int(charset);
        // あ in Shift-JIS, 中 in GB2312: both must draw real ink.
        Glyph g;
        ASSERT_TRUE(font->GetGlyph(charset == 128 ? 0x82A0 : 0xD6D0, g));
        // This is the area of the black box, not a count of inked pixels. A blank glyph would give
        // 0, while a box of 5 by 5 already passes with 25.
        EXPECT_GT(g.blackBoxX * g.blackBoxY, 20) << int(charset);
    }
}

TEST_F(FontsTest, CellSizingFollowsGdi) {
    struct Row {
        const char* face;
        uint8_t charset;
        int height, width;
    };
    for (auto row : std::initializer_list<Row>{{"WenQuanYi Zen Hei Mono", 134, 16, 8},
                                               {"WenQuanYi Zen Hei Mono", 134, 24, 12},
                                               {"IPAGothic", 128, 16, 8},
                                               {"IPAGothic", 128, 20, 0}}) {
        auto font = fonts.Realize(Request(row.face, row.height, row.width, row.charset));
        ASSERT_TRUE(font) << row.face;
        FontMetrics m = font->Metrics();
        // A positive height is the whole cell in GDI, from the top of the ascent to the bottom of
        // the descent, so the two must add up to it exactly, with no pixel lost to rounding.
        EXPECT_EQ(m.ascent + m.descent, row.height) << row.face << " " << row.height;
        EXPECT_GT(m.ascent, m.descent) << row.face;
        EXPECT_GT(m.descent, 0) << row.face;
        // A width of 0 asks for no particular average width, so the last row has nothing to
        // compare here.
        if (row.width) {
            EXPECT_EQ(m.aveCharWidth, row.width) << row.face << " " << row.height;
        }
    }
}

TEST_F(FontsTest, WidthScalesHorizontally) {
    auto normal = fonts.Realize(Request("IPAGothic", 16, 8, 128));
    auto wide = fonts.Realize(Request("IPAGothic", 16, 16, 128));
    ASSERT_TRUE(normal && wide);
    // あ: twice the average width gives twice the advance, same height.
    Glyph a, b;
    ASSERT_TRUE(normal->GetGlyph(0x82A0, a));
    ASSERT_TRUE(wide->GetGlyph(0x82A0, b));
    // The tolerance of one pixel leaves room for rounding: an advance of 16 at the normal width
    // allows 31 to 33 at the double one.
    EXPECT_NEAR(b.cellIncX, 2 * a.cellIncX, 1);
    EXPECT_NEAR(b.blackBoxY, a.blackBoxY, 1);
    EXPECT_EQ(wide->Metrics().ascent, normal->Metrics().ascent);
}

TEST_F(FontsTest, GlyphRowsAreGray8Layout) {
    auto font = fonts.Realize(Request("WenQuanYi Zen Hei Mono", 16, 8));
    ASSERT_TRUE(font);
    for (uint32_t code : {uint32_t('A'), uint32_t('g'), 0xD6D0u /* 中 */}) {
        Glyph g;
        ASSERT_TRUE(font->GetGlyph(code, g)) << code;
        ASSERT_GT(g.blackBoxX, 0) << code;
        // Rows are padded to a multiple of four bytes: a box 13 pixels wide takes 16 bytes and one
        // 16 wide stays at 16. Code that copies glyphs must step by rowBytes and not by blackBoxX.
        EXPECT_EQ(g.rowBytes, (g.blackBoxX + 3) & ~3) << code;
        ASSERT_EQ(g.coverage.size(), size_t(g.rowBytes * g.blackBoxY)) << code;
        bool anyInk = false;
        for (int r = 0; r < g.blackBoxY; ++r)
            for (int k = 0; k < g.rowBytes; ++k) {
                uint8_t v = g.coverage[r * g.rowBytes + k];
                // Coverage runs from 0 to 64, not to 255, so a blend has to treat 64 as fully
                // opaque.
                EXPECT_LE(v, 64) << code;
                if (k >= g.blackBoxX) {
                    EXPECT_EQ(v, 0) << code << " padding";
                }
                anyInk |= v > 0;
            }
        EXPECT_TRUE(anyInk) << code;
        // The black box hangs from the baseline inside the cell.
        EXPECT_LE(g.originY, font->Metrics().ascent + 1) << code;
        // originY is measured upwards from the baseline, so subtracting the box height gives the
        // bottom edge. An originY of 9 with a height of 12 puts that edge at -3, which a descent
        // of 2 still allows through the one pixel of slack.
        EXPECT_GE(g.originY - g.blackBoxY, -font->Metrics().descent - 1) << code;
    }
    Glyph a, g, han;
    // The results are not checked here because the loop above has already asserted that these
    // three codes succeed.
    font->GetGlyph('A', a);
    font->GetGlyph('g', g);
    font->GetGlyph(0xD6D0, han);
    EXPECT_GT(a.originY, 0);
    EXPECT_LT(g.originY - g.blackBoxY, 0);  // the descender goes below the baseline
    EXPECT_EQ(a.cellIncX, 8);               // half-width ASCII
    EXPECT_EQ(han.cellIncX, 16);
}

TEST_F(FontsTest, BlankGlyphHasNoBoxButAnAdvance) {
    auto font = fonts.Realize(Request("WenQuanYi Zen Hei Mono", 16, 8));
    ASSERT_TRUE(font);
    Glyph g;
    // The glyph starts with stale coverage, so the test fails if GetGlyph returns early for a
    // blank and leaves the caller's old pixels in place.
    g.coverage.assign(10, 1);
    ASSERT_TRUE(font->GetGlyph(' ', g));
    EXPECT_EQ(g.blackBoxX * g.blackBoxY, 0);
    EXPECT_TRUE(g.coverage.empty());
    EXPECT_EQ(g.cellIncX, 8);
}

TEST_F(FontsTest, ExtentsWalkDoubleByteText) {
    auto hei = fonts.Realize(Request("SimHei", 16, 8, 134));
    auto gothic = fonts.Realize(Request("IPAGothic", 16, 8, 128));
    ASSERT_TRUE(hei && gothic);
    struct Row {
        // Borrowed from the two pointers above, which outlive the table of rows.
        RealizedFont* font;
        std::string text;
        int width;
    };
    for (const auto& row :
         std::initializer_list<Row>{{hei.get(), "", 0},
                                    {hei.get(), "AB", 16},
                                    {hei.get(), "\xD6\xD0", 16},  // 中
                                    {hei.get(),
                                     "A\xD6\xD0"
                                     "B",
                                     32},
                                    {gothic.get(), "\x82\xA0\x82\xA2", 32},  // あい
                                    {gothic.get(),
                                     "\x82\xA0"
                                     "a",
                                     24}}) {
        // The width is the sum of the advances: in the mixed SimHei row A takes 8, the two bytes
        // of 中 take 16 together and B takes 8, which makes 32. Measuring byte by byte would split
        // the pairs.
        EXPECT_EQ(row.font->TextExtent(row.text), row.width) << row.text;
    }
    // A lone lead byte at the end is one character: the missing glyph.
    Glyph missing;
    // The advance of the missing glyph depends on the font, so it is asked for and not written
    // down as a number.
    ASSERT_TRUE(hei->GetGlyph(0xD6, missing));
    EXPECT_EQ(hei->TextExtent("A\xD6"), 8 + missing.cellIncX);
}

TEST_F(FontsTest, UndecodableCodeDrawsTheMissingGlyph) {
    auto font = fonts.Realize(Request("WenQuanYi Zen Hei Mono", 16, 8));
    ASSERT_TRUE(font);
    Glyph g;
    // 0x81 0x20 is no GBK character.
    EXPECT_TRUE(font->GetGlyph(0x8120, g));
    // Only success and an advance that does not run backwards are required, since the look of the
    // missing glyph is up to the font.
    EXPECT_GE(g.cellIncX, 0);
}

TEST_F(FontsTest, SyntheticBoldAndItalic) {
    FontRequest plain = Request("WenQuanYi Zen Hei Mono", 16, 8);
    FontRequest bold = plain;
    bold.weight = 700;
    FontRequest italic = plain;
    italic.italic = true;
    // The flags are set when the face found lacks the style itself, so this test relies on the
    // font having no bold or italic of its own.
    EXPECT_TRUE(fonts.Resolve(bold).syntheticBold);
    EXPECT_FALSE(fonts.Resolve(plain).syntheticBold);
    EXPECT_TRUE(fonts.Resolve(italic).syntheticItalic);
    auto p = fonts.Realize(plain), b = fonts.Realize(bold), i = fonts.Realize(italic);
    Glyph gp, gb, gi;
    ASSERT_TRUE(p->GetGlyph('H', gp) && b->GetGlyph('H', gb) && i->GetGlyph('H', gi));
    // Synthetic bold makes the advance one pixel wider, which a text layout has to count for each
    // character. The italic below keeps the plain advance and only leans within or beyond it.
    EXPECT_EQ(gb.cellIncX, gp.cellIncX + 1);
    EXPECT_GE(gb.blackBoxX, gp.blackBoxX);
    EXPECT_EQ(gi.cellIncX, gp.cellIncX);
    EXPECT_NE(gi.coverage, gp.coverage);  // the shear leans the strokes
    // Leaning to the right moves the tops of the strokes, so the right edge of the box may move
    // out but not in.
    EXPECT_GE(gi.originX + gi.blackBoxX, gp.originX + gp.blackBoxX);
}

TEST_F(FontsTest, CacheServesRepeatedGlyphs) {
    auto font = fonts.Realize(Request("WenQuanYi Zen Hei Mono", 16, 8));
    ASSERT_TRUE(font);
    Glyph g;
    // Read after Realize, so anything rasterised while this first font was being set up stays out
    // of the differences below.
    uint64_t before = fonts.RasterisedCount();
    font->GetGlyph(0xD6D0, g);
    EXPECT_EQ(fonts.RasterisedCount(), before + 1);
    Glyph again;
    font->GetGlyph(0xD6D0, again);
    EXPECT_EQ(fonts.RasterisedCount(), before + 1);
    EXPECT_EQ(again.coverage, g.coverage);
    // A slot realised again with the same settings finds the same glyphs.
    auto same = fonts.Realize(Request("WenQuanYi Zen Hei Mono", 16, 8));
    same->GetGlyph(0xD6D0, again);
    EXPECT_EQ(fonts.RasterisedCount(), before + 1);
    // Another size is another glyph.
    auto bigger = fonts.Realize(Request("WenQuanYi Zen Hei Mono", 24, 12));
    bigger->GetGlyph(0xD6D0, again);
    EXPECT_EQ(fonts.RasterisedCount(), before + 2);
    fonts.SetCacheEnabled(false);
    font->GetGlyph(0xD6D0, again);
    font->GetGlyph(0xD6D0, again);
    // The count stood at before + 2, and with the cache off both calls rasterise again although
    // the glyph was cached earlier. The pixels must still equal the cached ones.
    EXPECT_EQ(fonts.RasterisedCount(), before + 4);
    EXPECT_EQ(again.coverage, g.coverage);
}

TEST_F(FontsTest, JapaneseFaceList) {
    auto faces = fonts.EnumerateJapaneseFaces();
    const FaceInfo* ipa = nullptr;
    for (const auto& f : faces) {
        // Must stop the test, because the next check reads the first byte.
        ASSERT_FALSE(f.nameBytes.empty());
        // Windows marks faces for vertical writing with a leading @, and these are kept out of the
        // list.
        EXPECT_NE(f.nameBytes[0], '@');
        EXPECT_LE(f.nameBytes.size(), 63u);
        // The low four bits hold the pitch in a Windows pitch-and-family byte, so the list must
        // give the family part alone, such as 0x30.
        EXPECT_EQ(f.family & 0x0F, 0) << f.nameBytes;
        // Points into faces, so that list must not change or go away while ipa is in use.
        if (f.nameBytes == FromUtf8(kIpaGothicUtf8, 932)) ipa = &f;
    }
    ASSERT_NE(ipa, nullptr);
    EXPECT_EQ(ipa->height, 16);
    EXPECT_EQ(ipa->family, 0x30);  // fixed pitch: modern
    EXPECT_GT(ipa->width, 0);
    // The listed name finds its face again.
    auto resolved = fonts.Resolve(Request(ipa->nameBytes, 16, 0, 128));
    EXPECT_EQ(resolved.family, "IPAGothic");
}

TEST(FontsDir, FontDirIsSearchedFirst) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that overlap from sharing, and deleting, the same directory.
    fs::path dir = fs::temp_directory_path() / ("vomarin_fontdir_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path copy = dir / "ipag.ttf";
    fs::copy_file("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", copy,
                  fs::copy_options::overwrite_existing);
    {
        // The inner scope ends the font object before the directory holding its file is removed.
        FreeTypeFonts fonts({dir.string(), {}});
        auto resolved = fonts.Resolve(Request("MS Gothic", 16, 8, 128));
        // The installed font has the same family name as the copy, so only the file path can tell
        // which of the two was chosen.
        EXPECT_EQ(resolved.file, copy.string());
    }
    fs::remove_all(dir);
}

}  // namespace
