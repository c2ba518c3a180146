// Text drawn with real, pinned faces: the renderer against the blend rule
// written out pixel by pixel, and one golden picture per text style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <random>

#include "engine/command_dispatch.h"
#include "gfx/bitmap_slots.h"
#include "gfx/gfx_state.h"
#include "platform/shared/codepage.h"
#include "platform/shared/fonts_freetype.h"
#include "tests/support/test_machine.h"
#include "text/font_slots.h"
#include "text/glyph_renderer.h"
#include "text/text_state.h"
#include "text/text_system.h"

namespace {

struct PinnedFace {
    const char* face;      // what the font slot asks for
    uint8_t charset;       // the slot's character set
    const char* family;    // the family it must resolve to
    const char* package;   // the Debian package that installs it
    const char* textUtf8;  // a line in the face's language
};

// SimHei, the default slot's face, stands for WenQuanYi Zen Hei Mono.
const PinnedFace kHei{
    "SimHei", 134, "WenQuanYi Zen Hei Mono", "fonts-wqy-zenhei",
    "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C Ag"};  // 你好，世界 Ag
const PinnedFace kGothic{"IPAGothic", 128, "IPAGothic", "fonts-ipafont-gothic",
                         "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"
                         "\xE6\xBC\xA2\xE5\xAD\x97 Ag"};  // こんにちは漢字 Ag

FontRequest RequestOf(const PinnedFace& p, int height = 16, int width = 8) {
    FontRequest r;
    r.faceBytes = p.face;
    r.height = height;
    r.width = width;
    r.charset = p.charset;
    r.pitchAndFamily = 0x31;
    return r;
}

// Empty when the face is installed; otherwise what to install.
std::string MissingFace(FreeTypeFonts& fonts, const PinnedFace& p) {
    FreeTypeFonts::ResolvedFace resolved = fonts.Resolve(RequestOf(p));
    if (resolved.family == p.family) return {};
    return std::string("the pinned face ") + p.family + " is not installed (found \"" +
           resolved.family + "\"): install the Debian package " + p.package;
}

uint64_t Fnv(uint64_t h, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

uint64_t PictureHash(const Bitmap& b) {
    uint64_t h = 0xcbf29ce484222325ull;
    h = Fnv(h,
            {uint8_t(b.width), uint8_t(b.width >> 8), uint8_t(b.height), uint8_t(b.height >> 8)});
    return Fnv(Fnv(h, b.pixels), b.mask);
}

// A background that is neither black nor the text colour, so every blend
// rounds somewhere.
void Background(Bitmap& b, uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& p : b.pixels) p = uint8_t(rng());
    for (auto& p : b.mask) p = uint8_t(rng() % 3 == 0 ? 0 : rng());
}

// The blend rule as the original glyph loop states it, one pixel at a time.
void ReferencePass(Bitmap& b, RealizedFont& font, uint32_t colour, const std::string& text, int x,
                   int y, bool tint) {
    FontMetrics metrics = font.Metrics();
    int pen = x;
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < text.size()) {
            code = uint32_t(lead) << 8 | static_cast<unsigned char>(text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        Glyph g;
        if (!font.GetGlyph(code, g)) {
            pen += metrics.aveCharWidth;
            continue;
        }
        int c[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
        for (int r = 0; r < g.blackBoxY; ++r) {
            int yy = y + metrics.ascent - g.originY + r;
            for (int k = 0; k < g.blackBoxX; ++k) {
                int xx = pen + k;
                int level = g.coverage[size_t(r * g.rowBytes + k)];
                if (level == 0 || xx < 0 || yy < 0 || xx >= b.width || yy >= b.height) continue;
                int a = level >= 64 ? 255 : level * 4;
                uint8_t* p = b.PixelAt(xx, yy);
                for (int j = 0; j < 3; ++j) p[j] = uint8_t(p[j] + ((c[j] - p[j]) * a) / 255);
                if (b.HasMask()) *b.MaskAt(xx, yy) = uint8_t(std::max<int>(*b.MaskAt(xx, yy), a));
            }
            if (tint)
                for (int j = 0; j < 3; ++j) c[j] = (c[j] + (b.glyphTint[size_t(j)] & 0xFF)) & 0xFF;
        }
        pen += g.cellIncX;
    }
}

TEST(RealFonts, CachedAndRasterisedGlyphsBlendExactlyAsTheRuleSays) {
    struct Row {
        const char* name;
        int x, y;
        bool tint, cache;
        int height;
    };
    for (const PinnedFace* face : {&kHei, &kGothic}) {
        FreeTypeFonts fonts;
        std::string missing = MissingFace(fonts, *face);
        ASSERT_TRUE(missing.empty()) << missing;
        std::string text = FromUtf8(face->textUtf8, CodepageOfCharset(face->charset));
        for (const Row& row :
             std::initializer_list<Row>{{"inside", 3, 2, false, true, 16},
                                        {"inside, tinted", 5, 1, true, true, 16},
                                        {"no cache", 2, 3, true, false, 16},
                                        {"cut at the top left", -7, -5, true, true, 24},
                                        {"cut at the bottom right", 60, 12, false, true, 24},
                                        {"large", 0, 0, false, true, 40}}) {
            fonts.SetCacheEnabled(row.cache);
            auto font = fonts.Realize(RequestOf(*face, row.height, row.height / 2));
            ASSERT_TRUE(font) << face->family << ": " << row.name;
            Bitmap got, want;
            got.CreateBlank(96, 28, true);
            Background(got, 7);
            got.glyphFlag = 1;
            got.glyphTint = {5, 250, 17};
            want = got;
            // Twice, so the second pass reads the glyphs the first one kept.
            for (int pass = 0; pass < 2; ++pass) {
                RenderGlyphs(got, *font, 0x30A0F0, text, row.x, row.y, -1, row.tint);
                ReferencePass(want, *font, 0x30A0F0, text, row.x, row.y, row.tint);
            }
            EXPECT_TRUE(got.pixels == want.pixels) << face->family << ": " << row.name;
            EXPECT_TRUE(got.mask == want.mask) << face->family << ": " << row.name;
        }
    }
}

// A machine with bitmap slots and the real glyph source, as the engine runs it.
class GoldenText : public ::testing::Test {
protected:
    TestMachine tm;
    FreeTypeFonts fonts;
    Machine& m = *tm.m;

    void SetUp() override {
        tm.platform.fonts = &fonts;
        InstallCommands(m);
        OpenText(m);
        CreateSlotTables(Gfx(m), 1, 4);
    }

    // Draws the face's line in a 160 x 40 bitmap set up by `style` and compares
    // the picture's hash with the golden one.
    void ExpectGolden(const PinnedFace& face, const std::function<void(Bitmap&)>& style,
                      uint64_t golden) {
        std::string missing = MissingFace(fonts, face);
        ASSERT_TRUE(missing.empty()) << missing;
        ASSERT_TRUE(CreateSlotBitmap(m, 1, 160, 40, true));
        Bitmap& b = *Gfx(m).SlotBitmap(1);
        std::fill(b.pixels.begin(), b.pixels.end(), uint8_t(0x40));
        std::fill(b.mask.begin(), b.mask.end(), uint8_t(0));
        FontSlot& slot = *GetFontSlot(m, 1);
        slot.charSet = face.charset;
        std::string name = face.face;
        SetFontFace(m, 1, name.data());
        SetFontBox(m, 1, 12, 24);
        b.cursorX = 4;
        b.cursorY = 6;
        b.textColor = 0x20E0FF;
        b.backColor = 0x802010;
        b.shadowColor = 0x100060;
        style(b);
        DrawBitmapText(m, b, 1, FromUtf8(face.textUtf8, CodepageOfCharset(face.charset)));
        uint64_t hash = PictureHash(b);
        EXPECT_EQ(hash, golden) << "the text drawn with " << face.family
                                << " changed: its hash is 0x" << std::hex << hash
                                << ". If the change is meant (a new FreeType, "
                                << "a renderer change that moves pixels on purpose), look at the "
                                << "picture and put the new hash into this test's golden value.";
    }
};

void Transparent(Bitmap& b) {
    b.textStyle = kTransparent;
}
void Opaque(Bitmap& b) {
    b.textStyle = kOpaque;
}
void Shadow(Bitmap& b) {
    b.textStyle = kShadow;
}
void OpaqueShadow(Bitmap& b) {
    b.textStyle = kOpaqueShadow;
}
// A shadow above and to the left: the offset is signed.
void ShadowUpLeft(Bitmap& b) {
    b.textStyle = kShadow;
    b.shadowDx = -2;
    b.shadowDy = -3;
}
// The tint runs down every black box in the text pass only.
void TintedShadow(Bitmap& b) {
    b.textStyle = kShadow;
    b.glyphFlag = 1;
    b.glyphTint = {0xF8, 0x06, 0x0C};
}

// The Gothic values changed once on purpose: a kana's box starts at its
// cell's left edge (the kana with a wide left bearing no longer sit too far
// left).
TEST_F(GoldenText, Transparent) {
    ExpectGolden(kHei, Transparent, 0xdc013d1ea36b1c49ull);
    ExpectGolden(kGothic, Transparent, 0x3358f557c636c62cull);
}
TEST_F(GoldenText, Opaque) {
    ExpectGolden(kHei, Opaque, 0xfa729e8c7f29bd01ull);
    ExpectGolden(kGothic, Opaque, 0x508b0fb9830993e2ull);
}
TEST_F(GoldenText, Shadow) {
    ExpectGolden(kHei, Shadow, 0x8e39caed6a5723c8ull);
    ExpectGolden(kGothic, Shadow, 0x962805bfe777398ull);
}
TEST_F(GoldenText, OpaqueShadow) {
    ExpectGolden(kHei, OpaqueShadow, 0x9bb83ced883788afull);
    ExpectGolden(kGothic, OpaqueShadow, 0x9d453dd4f71ce586ull);
}
TEST_F(GoldenText, ShadowOffsetUpAndLeft) {
    ExpectGolden(kHei, ShadowUpLeft, 0x63073f63f5862eccull);
    ExpectGolden(kGothic, ShadowUpLeft, 0xd4c4def58df4497bull);
}
TEST_F(GoldenText, Tint) {
    ExpectGolden(kHei, TintedShadow, 0xa00defbc25ba4e2ull);
    ExpectGolden(kGothic, TintedShadow, 0x938ca0fad8a2310aull);
}

}  // namespace

namespace {

// A Japanese game's faces: the default slot's SimHei and no face at all are
// drawn with a Japanese face (IPA), not the Chinese one fontconfig ranks
// first for Japanese; a Chinese slot's SimHei stays the Chinese face.
TEST(JapaneseFaces, AJapaneseSlotGetsAJapaneseFace) {
    FreeTypeFonts fonts;
    struct Row {
        const char* face;
        uint8_t charset;
        uint8_t pitchAndFamily;
        const char* family;
    };
    for (const Row& r :
         {Row{"SimHei", 128, 0x31, "IPAGothic"}, Row{"", 128, 0x31, "IPAGothic"},
          Row{"", 128, 0x12, "IPAMincho"}, Row{"SimHei", 134, 0x31, "WenQuanYi Zen Hei Mono"}}) {
        FontRequest q;
        q.faceBytes = r.face;
        q.height = 24;
        q.charset = r.charset;
        q.pitchAndFamily = r.pitchAndFamily;
        FreeTypeFonts::ResolvedFace got = fonts.Resolve(q);
        if (got.family.empty()) GTEST_SKIP() << "no fonts installed";
        EXPECT_EQ(got.family, r.family) << "\"" << r.face << "\" charset " << int(r.charset);
    }
}

// "はじめから" drawn as the engine draws it (each box at the pen): the ink
// gaps between neighbours are even. The kana with a wide left bearing (じ)
// once sat at the pen, too far left, leaving a gap after it ("はじ めから").
TEST(JapaneseFaces, KanaAreEvenlySpaced) {
    FreeTypeFonts fonts;
    FontRequest q;
    q.faceBytes = "IPAGothic";
    q.height = 24;
    q.width = 12;
    q.charset = 128;
    if (fonts.Resolve(q).family != "IPAGothic") GTEST_SKIP() << "fonts-ipafont-gothic missing";
    std::unique_ptr<RealizedFont> font = fonts.Realize(q);
    ASSERT_TRUE(font);
    const std::string text = FromUtf8("\xE3\x81\xAF\xE3\x81\x98\xE3\x82\x81", 932);  // はじめ
    Bitmap b;
    ASSERT_TRUE(b.CreateBlank(120, 40, false));
    RenderGlyphs(b, *font, 0xFFFFFF, text, 0, 4, -1, false, 932);
    // The inked columns, as runs: one run per character.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < b.width; ++x) {
        bool ink = false;
        for (int y = 0; y < b.height && !ink; ++y) ink = b.PixelAt(x, y)[0] > 0;
        if (ink && (runs.empty() || runs.back().second != x - 1))
            runs.push_back({x, x});
        else if (ink)
            runs.back().second = x;
    }
    ASSERT_EQ(runs.size(), 3u);
    // Each character's ink lies inside its own 24-pixel cell.
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_GE(runs[i].first, int(i) * 24) << i;
        EXPECT_LT(runs[i].second, int(i + 1) * 24) << i;
    }
    const int gap1 = runs[1].first - runs[0].second, gap2 = runs[2].first - runs[1].second;
    EXPECT_LE(std::abs(gap1 - gap2), 4) << "gaps " << gap1 << " and " << gap2;
}

}  // namespace
