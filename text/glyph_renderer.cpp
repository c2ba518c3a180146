#include "text/glyph_renderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/font_slots.h"

namespace {

// The text up to its terminator.
std::string_view UntilZero(std::string_view text) {
    size_t z = text.find('\0');
    return z == std::string_view::npos ? text : text.substr(0, z);
}

uint8_t Blend(uint8_t p, uint8_t c, int a) {
    return uint8_t(p + ((int(c) - int(p)) * a) / 255);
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
        if (!font.GetGlyph(code, glyph)) {
            // A glyph the font cannot make leaves a gap as wide as an average character.
            pen += metrics.aveCharWidth;
            continue;
        }
        if (glyph.blackBoxX > 0 && glyph.blackBoxY > 0 &&
            glyph.coverage.size() >= size_t(glyph.rowBytes) * size_t(glyph.blackBoxY)) {
            uint8_t c0 = uint8_t(colour), c1 = uint8_t(colour >> 8), c2 = uint8_t(colour >> 16);
            for (int r = 0; r < glyph.blackBoxY; ++r) {
                int yy = y + metrics.ascent - glyph.originY + r;
                if (yy >= 0 && yy < height) {
                    const uint8_t* row = glyph.coverage.data() + size_t(r) * glyph.rowBytes;
                    int kFrom = std::max(0, -pen), kTo = std::min(glyph.blackBoxX, width - pen);
                    for (int k = kFrom; k < kTo; ++k) {
                        uint8_t level = row[k];
                        if (level == 0) continue;
                        int a = level >= 64 ? 255 : level * 4;
                        uint8_t* p = bitmap.PixelAt(pen + k, yy);
                        p[0] = Blend(p[0], c0, a);
                        p[1] = Blend(p[1], c1, a);
                        p[2] = Blend(p[2], c2, a);
                        if (mask) {
                            uint8_t* mk = bitmap.MaskAt(pen + k, yy);
                            if (*mk < a) *mk = uint8_t(a);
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
        pen += glyph.cellIncX;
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
