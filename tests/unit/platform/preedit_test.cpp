/*
 * Follows composed text from UTF-8 to its place on screen. The text becomes glyph codes of the
 * game's code page, PreeditState keeps them with a cursor and a selection held inside the string,
 * and RenderPreedit draws that state with a RealizedFont into an ARGB image. PictureRectToWindow
 * turns a caret rectangle from picture pixels into window pixels, PlacePreedit keeps the image on
 * the output, and PreeditFontRequest picks charset and height. The fonts here are small fakes with
 * known boxes, so single pixels can be checked by coordinate.
 */
#include "platform/desktop/preedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One conversion and the codes it must give. A two-byte character is one code with the lead byte
// on top: D6 D0 in code page 936 is 0xD6D0.
struct CodesCase {
    const char* name;
    std::string utf8;
    int codepage;
    std::vector<uint32_t> codes;
};

// Two kinds of replacement are told apart. A well-formed character that the code page lacks, or a
// control character, gives a single '?', so the four bytes of the emoji give one. Malformed UTF-8
// gives one '?' per byte: the cut sequence gives two and the encoded surrogate three, and decoding
// goes on with the next byte, as the 'a' after the stray continuation shows.
TEST(PreeditGlyphCodes, OneCodePerCharacterInTheCodePage) {
    const CodesCase cases[] = {
        {"ascii", "ab", 936, {0x61, 0x62}},
        {"GB2312 hanzi", "\xE4\xB8\xAD", 936, {0xD6D0}},                        // 中
        {"Shift-JIS kana", "\xE3\x81\x82\xE3\x81\x84", 932, {0x82A0, 0x82A2}},  // あい
        {"kana in GB2312", "\xE3\x81\x82", 936, {0xA4A2}},
        {"half-width katakana", "\xEF\xBD\xB1", 932, {0xB1}},  // ｱ is one byte
        {"missing from the code page", "\xF0\x9F\x98\x80", 932, {'?'}},
        {"control character", "a\tb", 932, {'a', '?', 'b'}},
        {"cut sequence", "\xE3\x81", 932, {'?', '?'}},
        {"stray continuation",
         "\x81"
         "a",
         936,
         {'?', 'a'}},
        {"overlong", "\xC0\xAF", 936, {'?', '?'}},
        {"surrogate", "\xED\xA0\x80", 936, {'?', '?', '?'}},
    };
    for (const CodesCase& c : cases)
        EXPECT_EQ(PreeditGlyphCodes(c.utf8, c.codepage), c.codes) << c.name;
}

TEST(PreeditGlyphCodes, ARunawayCompositionIsCut) {
    // Each kana is three bytes long, so the size check below also shows that the limit counts
    // characters and not bytes.
    std::string many;
    for (size_t i = 0; i < kPreeditMaxChars + 40; ++i) many += "\xE3\x81\x82";
    std::vector<uint32_t> codes = PreeditGlyphCodes(many, 932);
    EXPECT_EQ(codes.size(), kPreeditMaxChars);
}

// A cursor and a selection length as passed to Update, then the cursor and the selection end
// expected back. Both are counted in characters, not bytes.
struct CursorCase {
    const char* name;
    int cursor, selection;
    int wantCursor, wantEnd;
};

// A negative cursor means that none was given and goes to the end, as does one past the end. The
// selection end is cursor plus length, cut to the 3 characters: 2 + 5 gives 3. A negative length
// selects nothing. In the last row 1 + 0x7FFFFFFF does not fit an int, so the limit has to hold
// without relying on that sum.
TEST(PreeditState, CursorAndSelectionStayInsideTheString) {
    const std::string text = "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98";  // かんじ: 3 characters
    const CursorCase cases[] = {
        {"cursor inside", 1, 0, 1, 1},           {"no cursor given", -1, 0, 3, 3},
        {"cursor past the end", 7, 0, 3, 3},     {"selection", 0, 2, 0, 2},
        {"selection past the end", 2, 5, 2, 3},  {"negative selection", 1, -1, 1, 1},
        {"huge selection", 1, 0x7FFFFFFF, 1, 3},
    };
    for (const CursorCase& c : cases) {
        PreeditState s;
        s.Update(text, c.cursor, c.selection, 932);
        EXPECT_EQ(s.Codes().size(), 3u) << c.name;
        EXPECT_EQ(s.Cursor(), c.wantCursor) << c.name;
        EXPECT_EQ(s.SelectionEnd(), c.wantEnd) << c.name;
    }
}

// The result of Update tells whether the picture has to change. Every call is compared with the
// state left by the call before it, so the order of these lines matters.
TEST(PreeditState, ReportsOnlyVisibleChanges) {
    PreeditState s;
    EXPECT_FALSE(s.Clear()) << "nothing was composed";
    EXPECT_TRUE(s.Update("ka", 2, 0, 932));
    EXPECT_FALSE(s.Update("ka", 2, 0, 932)) << "the same composition again";
    EXPECT_TRUE(s.Update("ka", 1, 0, 932)) << "the cursor moved";
    EXPECT_TRUE(s.Update("ka", 1, 1, 932)) << "a selection appeared";
    // Cursor and selection are the same as in the call before, so the text alone must count as a
    // change.
    EXPECT_TRUE(s.Update("kan", 1, 1, 932)) << "the text grew";
    EXPECT_EQ(s.Text(), "kan");
    EXPECT_TRUE(s.Update("", 0, 0, 932)) << "an empty composition ends it";
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.Cursor(), 0);
    // The composition has already ended, so ending it again is no visible change.
    EXPECT_FALSE(s.Update("", 0, 0, 932));
}

// A rectangle in picture pixels, the window area that shows the picture, the size of the picture,
// and the rectangle expected in window pixels.
struct MapCase {
    const char* name;
    PreeditRect r, dest;
    int pictureW, pictureH;
    PreeditRect want;
};

// Letterboxed, the offset of the area is added after scaling: 160 + 100 * 2 = 360. With the uneven
// scale of 1000 / 640 = 1.5625, column 100 lands on 156.25 and is rounded up to 157, and the
// height 10 * 750 / 480 = 15.625 becomes 16. A width of 1 survives shrinking by half, but a width
// of 0 stays 0. Without a display the picture size is zero, and the rectangle comes back unchanged
// instead of being divided by it.
TEST(PictureRectToWindow, FollowsTheDisplayScaling) {
    const MapCase cases[] = {
        {"windowed, one to one", {100, 50, 4, 16}, {0, 0, 640, 480}, 640, 480, {100, 50, 4, 16}},
        {"full screen, twice, letterboxed",
         {100, 50, 4, 16},
         {160, 0, 1280, 960},
         640,
         480,
         {360, 100, 8, 32}},
        {"uneven scale", {100, 0, 4, 10}, {0, 0, 1000, 750}, 640, 480, {157, 0, 6, 16}},
        {"shrunk, the width stays visible",
         {10, 10, 1, 1},
         {0, 0, 320, 240},
         640,
         480,
         {5, 5, 1, 1}},
        {"empty rectangle", {10, 10, 0, 0}, {0, 0, 1280, 960}, 640, 480, {20, 20, 0, 0}},
        {"no display yet", {7, 8, 4, 16}, {0, 0, 0, 0}, 0, 0, {7, 8, 4, 16}},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(PictureRectToWindow(c.r, c.dest, c.pictureW, c.pictureH), c.want) << c.name;
}

// The display shows window column X of the picture's area as picture column
// X * pictureW / dest.w; a caret mapped to the window must start on the first
// column that shows the caret's picture column.
TEST(PictureRectToWindow, StartsOnTheFirstPixelThatShowsTheCaret) {
    const PreeditRect dests[] = {{0, 0, 1000, 750}, {37, 11, 1366, 1024}, {0, 0, 333, 250}};
    for (const PreeditRect& d : dests) {
        for (int px = 0; px < 640; px += 7) {
            PreeditRect w = PictureRectToWindow({px, 0, 4, 16}, d, 640, 480);
            // The product is taken in 64 bits and the division rounds down, because the loops
            // never ask for a column left of the area.
            auto shown = [&](int wx) { return int(int64_t(wx - d.x) * 640 / d.w); };
            // The search starts at the answer under test and walks back, then forward, so it finds
            // the true first column wherever it began. When the area is narrower than the picture,
            // some picture columns are not shown at all. At width 333, window column 7 shows
            // picture column 13 and column 8 shows 15, so a caret at 14 must start on column 8.
            int first = w.x;
            while (first > d.x && shown(first - 1) >= px) --first;
            while (shown(first) < px) ++first;
            EXPECT_EQ(w.x, first) << "dest width " << d.w << ", column " << px;
        }
    }
}

// Glyphs as solid blocks: one byte codes half a cell wide, two-byte codes a
// whole cell; code 0xFFFF has no glyph.
class BlockFont final : public RealizedFont {
public:
    // The 12 sets the baseline that many rows below the top of the text, and 12 + 4 make the cell
    // height of 16. The last number is the average width.
    FontMetrics Metrics() override { return {12, 4, 16, 8}; }
    bool GetGlyph(uint32_t code, Glyph& out) override {
        if (code == 0xFFFF) return false;
        out = {};
        out.blackBoxX = 4;
        out.blackBoxY = 6;
        out.originX = 1;
        out.originY = 6;  // the block sits on the baseline
        out.cellIncX = code > 0xFF ? 16 : 8;
        out.rowBytes = 4;
        // Six rows of 4 bytes make 24. A coverage of 64 is full ink; half of it, 32, is used
        // further down for a shaded pixel.
        out.coverage.assign(24, 64);
        return true;
    }
    int TextExtent(const std::string& bytes) override { return int(bytes.size()) * 8; }
};

// A glyph source that reports boxes its coverage does not hold, or that reach
// far outside the cell.
class BrokenFont final : public RealizedFont {
public:
    FontMetrics Metrics() override { return {0, 0, 0, 0}; }
    bool GetGlyph(uint32_t code, Glyph& out) override {
        out = {};
        out.blackBoxX = 500;
        out.blackBoxY = 500;
        out.originX = code == 'a' ? -300 : 0;
        out.originY = 400;
        out.cellIncX = 10;
        out.rowBytes = 500;
        // For 'a' the coverage really holds 500 * 500 bytes, but the origin pushes the box far
        // outside the image, which tests clipping. Other codes claim the same box with only 10
        // bytes behind it, which tests that the bytes are counted before they are read.
        out.coverage.assign(code == 'a' ? 500u * 500u : 10u, 64);
        return true;
    }
    int TextExtent(const std::string&) override { return 0; }
};

// Where things lie in an image drawn with the 12, 4, 16 metrics: text starts at column 3 and row
// 2, the baseline is 2 + 12 = 14, and the underline is at 2 + 16 + 1 = 19, one free row below the
// cell.
struct Layout {
    int left = 3, top = 2, baseline = 14, underline = 19;
};

// Rows are stored one after the other without padding. The coordinates are not checked here, so
// callers must stay inside the image.
uint32_t Pixel(const PreeditImage& img, int x, int y) {
    return img.argb[size_t(y) * size_t(img.width) + size_t(x)];
}

TEST(RenderPreedit, NothingComposedDrawsNothing) {
    BlockFont font;
    PreeditImage img = RenderPreedit(PreeditState{}, font);
    EXPECT_EQ(img.width, 0);
    EXPECT_TRUE(img.argb.empty());
}

TEST(RenderPreedit, BlackTextOnALightBoxUnderlinedWithTheCursor) {
    BlockFont font;
    PreeditState s;
    s.Update("a\xE3\x81\x82", 1, 0, 932);  // "aあ", cursor between them
    PreeditImage img = RenderPreedit(s, font);
    const Layout l;
    const int textWidth = 8 + 16;
    // Left margin 3, text 24, one column for a cursor standing after the last character, two free
    // columns and the border: 31 in all.
    EXPECT_EQ(img.width, l.left + textWidth + 1 + 2 + 1);
    EXPECT_EQ(img.height, l.top + 16 + 3 + 1);
    ASSERT_EQ(img.argb.size(), size_t(img.width) * size_t(img.height));

    EXPECT_EQ(Pixel(img, 0, 0), kPreeditBorder);
    EXPECT_EQ(Pixel(img, img.width - 1, img.height - 1), kPreeditBorder);
    EXPECT_EQ(Pixel(img, 1, 1), kPreeditBackground);
    // Each block: originX 1 from its pen, six rows ending on the baseline row.
    for (int pen : {0, 8}) {
        // For pen 0 the block fills columns 4 to 7 and rows 8 to 13. Two opposite corners must be
        // ink, and the pixel diagonally beyond the upper right corner must still be background.
        EXPECT_EQ(Pixel(img, l.left + pen + 1, l.baseline - 6), kPreeditInk) << pen;
        EXPECT_EQ(Pixel(img, l.left + pen + 4, l.baseline - 1), kPreeditInk) << pen;
        EXPECT_EQ(Pixel(img, l.left + pen + 5, l.baseline - 7), kPreeditBackground) << pen;
    }
    for (int x = l.left; x < l.left + textWidth; ++x)
        EXPECT_EQ(Pixel(img, x, l.underline), kPreeditInk) << "underline at " << x;
    EXPECT_EQ(Pixel(img, l.left + textWidth, l.underline), kPreeditBackground);
    // The cursor: a line through the cell after the first character.
    for (int y = l.top; y < l.top + 16; ++y)
        EXPECT_EQ(Pixel(img, l.left + 8, y), kPreeditInk) << "cursor row " << y;
    EXPECT_EQ(Pixel(img, l.left + 8, l.underline + 1), kPreeditBackground)
        << "no selection, no thick underline";
}

// The cell of "a" is columns 0 to 7 of the text, "b" takes 8 to 15 and the kana 16 to 31. The
// second underline row must therefore start at 8 and end before 32.
TEST(RenderPreedit, TheSelectionIsUnderlinedThickAndHasNoCursor) {
    BlockFont font;
    PreeditState s;
    s.Update("ab\xE3\x81\x82", 1, 2, 932);  // "b" and "あ" selected
    PreeditImage img = RenderPreedit(s, font);
    const Layout l;
    for (int x = l.left; x < l.left + 8; ++x)
        EXPECT_EQ(Pixel(img, x, l.underline + 1), kPreeditBackground) << x;
    for (int x = l.left + 8; x < l.left + 32; ++x)
        EXPECT_EQ(Pixel(img, x, l.underline + 1), kPreeditInk) << x;
    EXPECT_EQ(Pixel(img, l.left + 8, l.top), kPreeditBackground) << "no cursor line";
}

TEST(RenderPreedit, PartialCoverageShadesTowardsBlack) {
    class HalfFont final : public RealizedFont {
    public:
        FontMetrics Metrics() override { return {12, 4, 16, 8}; }
        bool GetGlyph(uint32_t, Glyph& out) override {
            out = {};
            out.blackBoxX = out.blackBoxY = 1;
            out.originY = 1;
            out.cellIncX = 8;
            out.rowBytes = 4;
            out.coverage = {32, 0, 0, 0};
            return true;
        }
        int TextExtent(const std::string&) override { return 8; }
    } font;
    PreeditState s;
    // With no cursor given, the cursor line stands after the character, 8 columns to the right,
    // and cannot cover the pixel checked below.
    s.Update("x", -1, 0, 936);
    PreeditImage img = RenderPreedit(s, font);
    const Layout l;
    uint32_t p = Pixel(img, l.left, l.baseline - 1);
    for (int shift : {0, 8, 16}) {
        // Half coverage takes half of the background away, with the half rounded down: a channel
        // of 255 would become 255 - 127 = 128.
        uint32_t bg = (kPreeditBackground >> shift) & 0xFF;
        EXPECT_EQ((p >> shift) & 0xFF, bg - bg / 2) << "channel at bit " << shift;
    }
}

TEST(RenderPreedit, GlyphsThatFailOrLieStayInsideTheImage) {
    PreeditState s;
    // The two letters select the two ways in which BrokenFont is wrong, one each.
    s.Update("ab", -1, 0, 936);
    BrokenFont broken;
    PreeditImage img = RenderPreedit(s, broken);
    // Stops the test on an empty image, because the Pixel call below would read outside the
    // vector.
    ASSERT_GT(img.width, 0);
    EXPECT_EQ(img.argb.size(), size_t(img.width) * size_t(img.height));
    EXPECT_EQ(Pixel(img, 0, 0), kPreeditBorder) << "the border is never drawn over";

    class NoGlyphs final : public RealizedFont {
    public:
        FontMetrics Metrics() override { return {12, 4, 16, 6}; }
        bool GetGlyph(uint32_t, Glyph&) override { return false; }
        int TextExtent(const std::string&) override { return 0; }
    } none;
    img = RenderPreedit(s, none);
    // Two missing glyphs of 6 columns each between the left margin of 3 and the 4 columns on the
    // right give 19.
    EXPECT_EQ(img.width, 3 + 2 * 6 + 4) << "a missing glyph still takes the average width";
}

TEST(RenderPreedit, AVeryLongCompositionIsCutToAScreen) {
    BlockFont font;
    PreeditState s;
    std::string many;
    for (size_t i = 0; i < kPreeditMaxChars; ++i) many += "\xE3\x81\x82";
    s.Update(many, -1, 0, 932);
    PreeditImage img = RenderPreedit(s, font);
    EXPECT_LE(img.width, 4096);
    EXPECT_EQ(img.argb.size(), size_t(img.width) * size_t(img.height));
    const Layout l;
    // The cursor at the end of what is shown.
    int shownWidth = img.width - l.left - 4;
    // The blocks of the font start six rows above the baseline, so ink on the top row can come
    // only from the cursor. It must stay visible even when the text is cut.
    EXPECT_EQ(Pixel(img, l.left + shownWidth, l.top), kPreeditInk);
}

struct PlaceCase {
    const char* name;
    PreeditRect caret;
    int w, h, outW, outH;
    PreeditRect want;
};

// The right and bottom limits are applied first: 640 - 60 = 580 and 480 - 22 = 458. The limit at
// zero comes last, so an image wider than the output, where 640 - 900 is negative, shows its
// beginning. The size itself is never reduced.
TEST(PlacePreedit, AtTheCaretAndOnTheScreen) {
    const PlaceCase cases[] = {
        {"fits", {100, 50, 4, 16}, 60, 22, 640, 480, {100, 50, 60, 22}},
        {"past the right edge", {600, 50, 4, 16}, 60, 22, 640, 480, {580, 50, 60, 22}},
        {"past the bottom", {10, 470, 4, 16}, 60, 22, 640, 480, {10, 458, 60, 22}},
        {"wider than the output", {10, 10, 4, 16}, 900, 22, 640, 480, {0, 10, 900, 22}},
        {"caret left of the output", {-20, -5, 4, 16}, 60, 22, 640, 480, {0, 0, 60, 22}},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(PlacePreedit(c.caret, c.w, c.h, c.outW, c.outH), c.want) << c.name;
}

TEST(PreeditFontRequest, TheGamesCodePageAndTheCaretsHeight) {
    struct Case {
        int codepage, caretHeight;
        uint8_t charset;
        int height;
    };
    // The charsets are the Windows numbers for Japanese 128, simplified Chinese 134, Korean 129,
    // traditional Chinese 136 and Western 0. The height follows the caret but is held between 8
    // and 96, as the carets of 2 and 4000 show.
    const Case cases[] = {{932, 16, 128, 16},  {936, 24, 134, 24}, {949, 16, 129, 16},
                          {950, 16, 136, 16},  {1252, 16, 0, 16},  {936, 2, 134, 8},
                          {932, 4000, 128, 96}};
    for (const Case& c : cases) {
        FontRequest r = PreeditFontRequest(c.codepage, c.caretHeight);
        EXPECT_EQ(r.charset, c.charset) << c.codepage << "/" << c.caretHeight;
        EXPECT_EQ(r.height, c.height) << c.codepage << "/" << c.caretHeight;
        EXPECT_FALSE(r.faceBytes.empty()) << c.codepage;
    }
}

}  // namespace
