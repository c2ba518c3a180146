#include "text/glyph_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "text/font_slots.h"

namespace {

// The text up to its terminator.
std::string_view UntilZero(std::string_view text) {
    size_t z = text.find('\0');
    return z == std::string_view::npos ? text : text.substr(0, z);
}

// p + ((c - p) * a) / 255 (truncated toward zero) as a table of the step for
// every level and difference, so the glyph loop does one load per byte
// instead of a multiply and a division.
struct BlendTable {
    std::array<std::array<int16_t, 511>, 65> step{};
    std::array<uint8_t, 65> alpha{};
    BlendTable() {
        for (int level = 1; level <= 64; ++level) {
            int a = level >= 64 ? 255 : level * 4;
            alpha[size_t(level)] = uint8_t(a);
            for (int d = -255; d <= 255; ++d)
                step[size_t(level)][size_t(d + 255)] = int16_t((d * a) / 255);
        }
    }
};
const BlendTable& Blends() {
    static const BlendTable table;
    return table;
}

void FillBack(Bitmap& b, int x, int y, int cx, int cy, uint32_t back) {
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + cx, int(b.width)), bottom = std::min(y + cy, int(b.height));
    if (left >= right || top >= bottom) return;
    // GDI reads the colour as a COLORREF, the reverse of the glyph byte order.
    uint8_t b0 = uint8_t(back >> 16), b1 = uint8_t(back >> 8), b2 = uint8_t(back);
    for (int yy = top; yy < bottom; ++yy) {
        uint8_t* p = b.PixelAt(left, yy);
        for (int xx = left; xx < right; ++xx, p += 3) {
            p[0] = b0;
            p[1] = b1;
            p[2] = b2;
        }
        if (b.HasMask()) std::memset(b.MaskAt(left, yy), 255, size_t(right - left));
    }
}

}  // namespace

void RenderGlyphs(Bitmap& bitmap, RealizedFont& font, uint32_t colour, std::string_view text, int x,
                  int y, int64_t back, bool tint) {
    if (!bitmap.HasPixels()) return;
    text = UntilZero(text);
    if (!bitmap.glyphFlag) tint = false;
    FontMetrics metrics = font.Metrics();
    if (back >= 0)
        FillBack(bitmap, x, y, font.TextExtent(std::string(text)), metrics.height, uint32_t(back));
    const int width = bitmap.width, height = bitmap.height;
    const bool mask = bitmap.HasMask() && back < 0;
    int pen = x;
    Glyph glyph;  // one working buffer for the whole pass
    const BlendTable& blends = Blends();
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        if (lead >= 0x81 && lead <= 0xFE) {
            // A lone lead byte before the terminator is no character at all.
            if (i + 1 >= text.size()) break;
            code = uint32_t(lead) << 8 | static_cast<unsigned char>(text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        bool failed = false;
        const Glyph* found = font.PeekGlyph(code, failed);
        if (!found && !failed) {
            failed = !font.GetGlyph(code, glyph);
            found = &glyph;
        }
        if (failed) {
            // A glyph the font cannot make leaves a gap as wide as an average character.
            pen += metrics.aveCharWidth;
            continue;
        }
        const Glyph& g = *found;
        if (g.blackBoxX > 0 && g.blackBoxY > 0 &&
            g.coverage.size() >= size_t(g.rowBytes) * size_t(g.blackBoxY)) {
            uint8_t c0 = uint8_t(colour), c1 = uint8_t(colour >> 8), c2 = uint8_t(colour >> 16);
            const int kFrom = std::max(0, -pen), kTo = std::min(g.blackBoxX, width - pen);
            for (int r = 0; r < g.blackBoxY; ++r) {
                int yy = y + metrics.ascent - g.originY + r;
                if (yy >= 0 && yy < height && kFrom < kTo) {
                    const uint8_t* row = g.coverage.data() + size_t(r) * g.rowBytes;
                    uint8_t* p = bitmap.PixelAt(pen + kFrom, yy);
                    uint8_t* mk = mask ? bitmap.MaskAt(pen + kFrom, yy) : nullptr;
                    for (int k = kFrom; k < kTo; ++k, p += 3) {
                        // No branch per pixel: level 0 steps by 0 and leaves the mask.
                        int level = std::min<int>(row[k], 64);
                        const int16_t* step = blends.step[size_t(level)].data() + 255;
                        p[0] = uint8_t(p[0] + step[int(c0) - int(p[0])]);
                        p[1] = uint8_t(p[1] + step[int(c1) - int(p[1])]);
                        p[2] = uint8_t(p[2] + step[int(c2) - int(p[2])]);
                        if (mk) {
                            uint8_t& mv = mk[k - kFrom];
                            mv = std::max(mv, blends.alpha[size_t(level)]);
                        }
                    }
                }
                if (tint) {
                    c0 = uint8_t(c0 + bitmap.glyphTint[0]);
                    c1 = uint8_t(c1 + bitmap.glyphTint[1]);
                    c2 = uint8_t(c2 + bitmap.glyphTint[2]);
                }
            }
        }
        pen += g.cellIncX;
    }
}

void DrawBitmapText(Machine& m, Bitmap& bitmap, uint8_t fontSlot, std::string_view text) {
    text = UntilZero(text);
    if (text.empty()) return;
    RealizedFont* font =
        TakeFontChanged(m, fontSlot) ? RealizeFont(m, fontSlot) : GetFontHandle(m, fontSlot);
    if (!font) return;
    int x = uint16_t(bitmap.cursorX), y = uint16_t(bitmap.cursorY);
    int sx = x + bitmap.shadowDx, sy = y + bitmap.shadowDy;
    switch (bitmap.textStyle & 3) {
        case kTransparent:
            RenderGlyphs(bitmap, *font, bitmap.textColor, text, x, y, -1, true);
            break;
        case kOpaque:
            RenderGlyphs(bitmap, *font, bitmap.textColor, text, x, y, bitmap.backColor, false);
            break;
        case kShadow:
            RenderGlyphs(bitmap, *font, bitmap.shadowColor, text, sx, sy, -1, false);
            RenderGlyphs(bitmap, *font, bitmap.textColor, text, x, y, -1, true);
            break;
        case kOpaqueShadow:
            RenderGlyphs(bitmap, *font, bitmap.textColor, text, x, y, bitmap.backColor, false);
            RenderGlyphs(bitmap, *font, bitmap.shadowColor, text, sx, sy, -1, false);
            RenderGlyphs(bitmap, *font, bitmap.textColor, text, x, y, -1, true);
            break;
    }
    bitmap.cursorX = int16_t(uint16_t(bitmap.cursorX + font->TextExtent(std::string(text))));
}
