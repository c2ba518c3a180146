/*
 * Turns an input method's composition into pixels and finds where to put them.
 * PreeditState::Update decodes the text into one glyph code per character and clamps cursor and
 * selection to that list; RenderPreedit walks the same codes, so those positions index its pen
 * positions directly. PreeditFontRequest describes the face to draw with, while
 * PictureRectToWindow and PlacePreedit lead from a picture rectangle to window pixels and then to
 * a box position inside the output. State lives in PreeditState alone, and drawing only reads it.
 */
#include "platform/desktop/preedit.h"

#include <algorithm>

#include "platform/shared/codepage.h"

namespace {

// The widest overlay drawn: the rest of a longer composition is cut off.
constexpr int kMaxImageWidth = 4096;
constexpr int kBorder = 1;
constexpr int kPadX = 2, kPadY = 1;

// One scalar from the front of utf8 and its length; a broken sequence is one
// byte of U+FFFD, so a walk always moves on.
char32_t NextScalar(std::string_view utf8, size_t& len) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    // Holds for every early return below: a broken sequence costs one byte, and the walk tries
    // again at the next.
    len = 1;
    unsigned char c = b(0);
    if (c < 0x80) return c;
    size_t n = 0;
    char32_t v = 0, min = 0;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
        min = 0x10000;
    } else {
        return 0xFFFD;
    }
    // Comes before any continuation byte is read, so a sequence cut off by the end of the text is
    // not read past it.
    if (utf8.size() < n) return 0xFFFD;
    for (size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0xFFFD;
        v = (v << 6) | (b(i) & 0x3F);
    }
    // min catches overlong forms: E0 80 80 decodes to 0, below 0x800, and gives U+FFFD with len
    // still 1.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
    len = n;
    return v;
}

// The length of the converted text decides the code: one byte stands for itself, two such as 82 A0
// become 0x82A0, and any other length gives '?'.
uint32_t GlyphCodeOf(char32_t c, int codepage) {
    if (c < 0x20 || c == 0x7F || c == 0xFFFD) return '?';
    if (c < 0x80) return c;
    std::string one;
    AppendUtf8(one, c);
    std::string bytes = FromUtf8(one, codepage);
    if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 2)
        return uint32_t(static_cast<unsigned char>(bytes[0])) << 8 |
               static_cast<unsigned char>(bytes[1]);
    return '?';
}

// C++ division truncates towards zero, so a negative inexact quotient is lowered by one: -7 / 2
// gives -3, then -4.
int FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return int(q);
}

// The first window pixel that shows picture coordinate p along one axis.
int EdgeToWindow(int p, int destOrigin, int destLength, int pictureLength) {
    // Negating before and after the floor rounds up. For a picture 640 wide drawn 960 wide at 0, p
    // = 1 gives -960 / 640, floored to -2, hence pixel 2; pixel 1 still shows coordinate 0. The
    // product is 64-bit so that it cannot overflow an int.
    return destOrigin - FloorDiv(-int64_t(p) * destLength, pictureLength);
}

// Fades each channel towards black by level / 64: a channel of 248 at level 32 becomes 124.
uint32_t Ink(uint32_t background, int level) {
    if (level >= 64) return kPreeditInk;
    auto channel = [&](int shift) {
        uint32_t c = (background >> shift) & 0xFF;
        return (c - c * uint32_t(level) / 64) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace

std::vector<uint32_t> PreeditGlyphCodes(std::string_view utf8, int codepage) {
    std::vector<uint32_t> codes;
    // The limit counts characters, not bytes, and i stays on a character boundary because it moves
    // by the decoded length.
    for (size_t i = 0; i < utf8.size() && codes.size() < kPreeditMaxChars;) {
        size_t len = 1;
        char32_t c = NextScalar(utf8.substr(i), len);
        codes.push_back(GlyphCodeOf(c, codepage));
        i += len;
    }
    return codes;
}

bool PreeditState::Update(std::string_view utf8, int cursor, int selection, int codepage) {
    if (utf8.empty()) return Clear();
    // The same text has other glyph codes in another code page, so a change of either rebuilds the
    // list.
    bool changed = utf8 != utf8_ || codepage != codepage_;
    if (changed) {
        utf8_.assign(utf8);
        codepage_ = codepage;
        codes_ = PreeditGlyphCodes(utf8_, codepage);
    }
    // Input methods report -1 or a position past the end for "no cursor
    // given"; that is the end of the string, where typing goes on.
    int n = int(codes_.size());
    int c = (cursor < 0 || cursor > n) ? n : cursor;
    // Selection is cut to n before the addition, so a huge value cannot overflow. With n = 5, c =
    // 3 and selection = 4 the end is min(5, 7) = 5.
    int end = selection > 0 ? std::min(n, c + std::min(selection, n)) : c;
    // Compared after clamping, so a report of -1 following one of n counts as no change.
    changed = changed || c != cursor_ || end != selectionEnd_;
    cursor_ = c;
    selectionEnd_ = end;
    return changed;
}

// codepage_ may stay as it is: the next non-empty text differs from the cleared utf8_, so Update
// rebuilds the codes anyway.
bool PreeditState::Clear() {
    bool had = !codes_.empty();
    utf8_.clear();
    codes_.clear();
    cursor_ = selectionEnd_ = 0;
    return had;
}

PreeditRect PictureRectToWindow(const PreeditRect& r, const PreeditRect& dest, int pictureW,
                                int pictureH) {
    // Without usable sizes there is no scale, and the division would be by zero; the rectangle
    // comes back as given.
    if (pictureW <= 0 || pictureH <= 0 || dest.w <= 0 || dest.h <= 0) return r;
    PreeditRect out;
    out.x = EdgeToWindow(r.x, dest.x, dest.w, pictureW);
    out.y = EdgeToWindow(r.y, dest.y, dest.h, pictureH);
    // The far edge is mapped rather than the width scaled, so rectangles that touch in the picture
    // also touch in the window.
    int right = EdgeToWindow(r.x + std::max(0, r.w), dest.x, dest.w, pictureW);
    int bottom = EdgeToWindow(r.y + std::max(0, r.h), dest.y, dest.h, pictureH);
    // In a shrunken picture both edges can land on the same pixel, hence the minimum of one.
    out.w = r.w > 0 ? std::max(1, right - out.x) : 0;
    out.h = r.h > 0 ? std::max(1, bottom - out.y) : 0;
    return out;
}

FontRequest PreeditFontRequest(int codepage, int caretHeight) {
    FontRequest r;
    // A positive height asks for the cell height, not the character height, so the glyph cell
    // matches the caret.
    r.height = std::clamp(caretHeight, 8, 96);
    switch (codepage) {
        case 932:
            r.faceBytes = "MS Gothic";
            r.charset = 128;
            break;
        case 949:
            r.faceBytes = "Gulim";
            r.charset = 129;
            break;
        case 950:
            r.faceBytes = "MingLiU";
            r.charset = 136;
            break;
        case 936:
            r.faceBytes = "SimHei";
            r.charset = 134;
            break;
        default:
            r.faceBytes = "SimHei";
            r.charset = 0;
            break;
    }
    return r;
}

PreeditImage RenderPreedit(const PreeditState& state, RealizedFont& font) {
    PreeditImage img;
    if (state.Empty()) return img;
    FontMetrics fm = font.Metrics();
    // A font reporting no height falls back to ascent plus descent, then to 16, so the box always
    // has rows for text.
    int cell = fm.height > 0 ? fm.height : fm.ascent + fm.descent;
    if (cell <= 0) cell = 16;
    int ascent = std::clamp(fm.ascent, 0, cell);
    int fallbackAdvance = fm.aveCharWidth > 0 ? fm.aveCharWidth : std::max(1, cell / 2);

    const int left = kBorder + kPadX, top = kBorder + kPadY;
    // What remains of kMaxImageWidth after borders, padding and the cursor column: 4096 - 3 - 2 -
    // 1 - 1 = 4089.
    const int textLimit = kMaxImageWidth - left - kPadX - kBorder - 1;
    struct Placed {
        Glyph glyph;
        bool drawn;
        int x;
    };
    std::vector<Placed> placed;
    std::vector<int> charX;  // pen position before each character, then the end
    int pen = 0;
    for (uint32_t code : state.Codes()) {
        Placed p{{}, false, pen};
        // A character without a glyph still gets an entry and an advance, otherwise later cursor
        // positions would point at the wrong character.
        p.drawn = font.GetGlyph(code, p.glyph);
        int advance = p.drawn && p.glyph.cellIncX > 0 ? p.glyph.cellIncX : fallbackAdvance;
        if (pen + advance > textLimit) break;
        charX.push_back(pen);
        placed.push_back(std::move(p));
        pen += advance;
    }
    // charX now has one entry more than placed, so a cursor or selection end after the last
    // character is a valid index.
    charX.push_back(pen);

    img.width = left + pen + 1 + kPadX + kBorder;  // one column for a cursor at the end
    // For a cell of 16 the height is 22: text in rows 2 to 17, a gap at 18, underlines at 19 and
    // 20, the border at 21.
    img.height = top + cell + 3 + kBorder;         // a gap, then the two underline rows
    img.argb.assign(size_t(img.width) * size_t(img.height), kPreeditBackground);
    auto at = [&](int x, int y) -> uint32_t& {
        return img.argb[size_t(y) * size_t(img.width) + size_t(x)];
    };
    for (int x = 0; x < img.width; ++x) at(x, 0) = at(x, img.height - 1) = kPreeditBorder;
    for (int y = 0; y < img.height; ++y) at(0, y) = at(img.width - 1, y) = kPreeditBorder;
    // Glyphs stay inside the box; what a face draws beyond its cell is cut.
    const int innerRight = img.width - kBorder, innerBottom = img.height - kBorder;

    const int baseline = top + ascent;
    for (const Placed& p : placed) {
        const Glyph& g = p.glyph;
        // Blank glyphs and those whose coverage is shorter than their size claims are skipped;
        // their advance is already in the pen positions.
        if (!p.drawn || g.blackBoxX <= 0 || g.blackBoxY <= 0 || g.rowBytes < g.blackBoxX ||
            g.coverage.size() < size_t(g.rowBytes) * size_t(g.blackBoxY))
            continue;
        for (int r = 0; r < g.blackBoxY; ++r) {
            int y = baseline - g.originY + r;
            if (y < kBorder || y >= innerBottom) continue;
            for (int k = 0; k < g.blackBoxX; ++k) {
                int x = left + p.x + g.originX + k;
                if (x < kBorder || x >= innerRight) continue;
                int level = g.coverage[size_t(r) * size_t(g.rowBytes) + size_t(k)];
                // Blends over the pixel already there, so overlapping neighbours darken each other
                // instead of erasing.
                if (level > 0) at(x, y) = Ink(at(x, y), level);
            }
        }
    }

    int shown = int(placed.size());
    int underline = top + cell + 1;
    for (int x = left; x < left + pen; ++x) at(x, underline) = kPreeditInk;
    // Positions may lie in the part cut off at textLimit; they move back to the end of what was
    // placed.
    int cursor = std::min(state.Cursor(), shown);
    int selEnd = std::min(state.SelectionEnd(), shown);
    if (selEnd > cursor) {
        for (int x = left + charX[size_t(cursor)]; x < left + charX[size_t(selEnd)]; ++x)
            at(x, underline + 1) = kPreeditInk;
    } else {
        // At the end of the text this is left + pen, the extra column counted in img.width.
        int x = left + charX[size_t(cursor)];
        for (int y = top; y < top + cell; ++y) at(x, y) = kPreeditInk;
    }
    return img;
}

PreeditRect PlacePreedit(const PreeditRect& caret, int width, int height, int outW, int outH) {
    PreeditRect r{caret.x, caret.y, width, height};
    if (r.x + width > outW) r.x = outW - width;
    if (r.y + height > outH) r.y = outH - height;
    // Applied last, so a box larger than the output keeps its left edge: 700 wide in 640 gives
    // -60, then 0.
    r.x = std::max(0, r.x);
    r.y = std::max(0, r.y);
    return r;
}
