#include "text/glyph_renderer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "platform/codepage_bytes.h"
#include "text/font_slots.h"

namespace {

// The text up to its terminator.
std::string_view UntilZero(std::string_view text) {
    size_t z = text.find('\0');
    return z == std::string_view::npos ? text : text.substr(0, z);
}

// The alpha of each coverage value: GGO_GRAY8's 64 is opaque (255), the other
// levels are level * 4; 0 leaves the pixel as it is.
struct AlphaTable {
    uint8_t of[256];
    constexpr AlphaTable() : of() {
        for (int v = 0; v < 256; ++v) of[v] = uint8_t(v >= 64 ? 255 : v * 4);
    }
};
constexpr AlphaTable kAlpha;

// p + ((c - p) * a) / 255 for every byte of a run, the division truncating
// toward zero as the original glyph loop did it. With x = |c - p| * a (at most
// 65025), x / 255 is exactly ((x + 1) * 257) >> 16, the high half of a 16-bit
// product, so everything stays in 16-bit lanes and the compiler turns the loop
// into vector code. a = 255 gives exactly c, a = 0 exactly p.
inline void BlendRunScalar(uint8_t* __restrict px, const uint8_t* __restrict colour,
                           const uint8_t* __restrict alpha, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        uint16_t p = px[i], c = colour[i], a = alpha[i];
        uint16_t d = c > p ? uint16_t(c - p) : uint16_t(p - c);
        uint16_t x1 = uint16_t(d * a + 1);
        uint16_t q = uint16_t((uint32_t(x1) * 257u) >> 16);
        px[i] = uint8_t(c > p ? p + q : p - q);
    }
}

inline void MaxRunScalar(uint8_t* __restrict mask, const uint8_t* __restrict alpha, int n) {
    for (int k = 0; k < n; ++k) mask[k] = std::max(mask[k], alpha[k]);
}

inline bool RowEmptyScalar(const uint8_t* a, int n) {
    return std::all_of(a, a + n, [](uint8_t v) { return v == 0; });
}

#ifdef __wasm_simd128__
// WebAssembly's vectors have no 16-bit high product, and the compiler widens
// the loop above to 32-bit lanes; written out in 16-bit lanes instead: d is
// |c - p| in bytes, x = d * a widens it, and x / 255 is exactly
// (x + 1 + (x >> 8)) >> 8 for every x up to 65025. q = x / 255 is at most d,
// so p + q and p - q stay bytes. A run's last 16 bytes are blended from the
// pixels as they were before the run, and stored after the rest: the bytes
// both cover get the same result twice, and no run needs a byte-wise tail.
inline v128_t DividedBy255(v128_t x) {
    return wasm_u16x8_shr(
        wasm_i16x8_add(wasm_i16x8_add(x, wasm_i16x8_splat(1)), wasm_u16x8_shr(x, 8)), 8);
}

inline v128_t Blend16(const uint8_t* px, const uint8_t* colour, const uint8_t* alpha) {
    const v128_t p = wasm_v128_load(px), c = wasm_v128_load(colour), a = wasm_v128_load(alpha);
    const v128_t d = wasm_i8x16_sub(wasm_u8x16_max(p, c), wasm_u8x16_min(p, c));
    const v128_t q = wasm_u8x16_narrow_i16x8(DividedBy255(wasm_u16x8_extmul_low_u8x16(d, a)),
                                             DividedBy255(wasm_u16x8_extmul_high_u8x16(d, a)));
    return wasm_v128_bitselect(wasm_i8x16_add(p, q), wasm_i8x16_sub(p, q), wasm_u8x16_gt(c, p));
}

inline void BlendRun(uint8_t* __restrict px, const uint8_t* __restrict colour,
                     const uint8_t* __restrict alpha, int bytes) {
    if (bytes < 16) return BlendRunScalar(px, colour, alpha, bytes);
    const int last = bytes - 16;
    const v128_t end = Blend16(px + last, colour + last, alpha + last);
    for (int i = 0; i < last; i += 16)
        wasm_v128_store(px + i, Blend16(px + i, colour + i, alpha + i));
    wasm_v128_store(px + last, end);
}

// f(k) for the 16-byte blocks of n >= 16 bytes, the last one ending at n (it
// may overlap the one before), while f returns true; false when it stopped.
template <class F>
inline bool EachBlock16(int n, F&& f) {
    for (int k = 0;; k += 16) {
        k = std::min(k, n - 16);
        if (!f(k)) return false;
        if (k == n - 16) return true;
    }
}

// The mask takes the larger alpha (max is idempotent: blocks may overlap).
inline void MaxRun(uint8_t* __restrict mask, const uint8_t* __restrict alpha, int n) {
    if (n < 16) return MaxRunScalar(mask, alpha, n);
    EachBlock16(n, [&](int k) {
        wasm_v128_store(mask + k,
                        wasm_u8x16_max(wasm_v128_load(mask + k), wasm_v128_load(alpha + k)));
        return true;
    });
}

// No byte of the row's alphas is set.
inline bool RowEmpty(const uint8_t* a, int n) {
    if (n < 16) return RowEmptyScalar(a, n);
    return EachBlock16(n, [&](int k) { return !wasm_v128_any_true(wasm_v128_load(a + k)); });
}
#else
inline void BlendRun(uint8_t* __restrict px, const uint8_t* __restrict colour,
                     const uint8_t* __restrict alpha, int bytes) {
    BlendRunScalar(px, colour, alpha, bytes);
}

inline void MaxRun(uint8_t* __restrict mask, const uint8_t* __restrict alpha, int n) {
    MaxRunScalar(mask, alpha, n);
}

inline bool RowEmpty(const uint8_t* a, int n) {
    return RowEmptyScalar(a, n);
}
#endif

// One pass of glyphs in one colour. Each glyph's clipped black box is turned
// into per-byte alphas (and, with the tint, per-row colours) first and blended
// afterwards, so the vector loads of the blend never wait on the byte stores
// that made their inputs. The buffers belong to the pass and only grow.
class GlyphPass {
public:
    GlyphPass(Bitmap& bitmap, uint32_t colour, bool mask, bool tint)
        : bitmap_(bitmap),
          mask_(mask),
          tint_(tint),
          c0_(uint8_t(colour)),
          c1_(uint8_t(colour >> 8)),
          c2_(uint8_t(colour >> 16)),
          t0_(uint8_t(bitmap.glyphTint[0])),
          t1_(uint8_t(bitmap.glyphTint[1])),
          t2_(uint8_t(bitmap.glyphTint[2])) {}

    void Draw(const Glyph& g, int left, int top) {
        const int kFrom = std::max(0, -left),
                  kTo = std::min(g.blackBoxX, int(bitmap_.width) - left);
        const int rFrom = std::max(0, -top), rTo = std::min(g.blackBoxY, int(bitmap_.height) - top);
        if (kFrom >= kTo || rFrom >= rTo) return;
        const int n = kTo - kFrom, rows = rTo - rFrom;
        const size_t bytes = size_t(n) * 3;
        // The glyph's own blend inputs when its source made them, else ours.
        const bool prepared = g.alpha.size() == size_t(g.blackBoxX) * size_t(g.blackBoxY) &&
                              g.alpha3.size() == g.alpha.size() * 3;
        const uint8_t *a1Base, *a3Base;
        size_t a1Step, a3Step;
        if (prepared) {
            a1Base = g.alpha.data() + size_t(rFrom) * size_t(g.blackBoxX) + size_t(kFrom);
            a3Base = g.alpha3.data() + (size_t(rFrom) * size_t(g.blackBoxX) + size_t(kFrom)) * 3;
            a1Step = size_t(g.blackBoxX);
            a3Step = a1Step * 3;
        } else {
            Grow(alphas_, bytes * size_t(rows) + 1);
            Grow(perPixel_, size_t(n) * size_t(rows));
            for (int r = 0; r < rows; ++r) {
                const uint8_t* cov =
                    g.coverage.data() + size_t(rFrom + r) * size_t(g.rowBytes) + kFrom;
                uint8_t* a3 = alphas_.data() + bytes * size_t(r);
                uint8_t* a1 = perPixel_.data() + size_t(n) * size_t(r);
                for (int k = 0; k < n; ++k) {
                    uint8_t a = kAlpha.of[cov[k]];
                    a1[k] = a;
                    // One four-byte store per pixel; its fourth byte is the next pixel's.
                    uint32_t three = a * 0x010101u;
                    std::memcpy(a3 + 3 * k, &three, 4);
                }
            }
            a1Base = perPixel_.data();
            a3Base = alphas_.data();
            a1Step = size_t(n);
            a3Step = bytes;
        }
        const uint8_t* colours;
        size_t colourStep = 0;
        if (tint_) {
            // The tint runs down the black box from its top row, also over rows cut off above.
            Grow(tinted_, bytes * size_t(rows));
            uint8_t c0 = uint8_t(c0_ + t0_ * rFrom), c1 = uint8_t(c1_ + t1_ * rFrom),
                    c2 = uint8_t(c2_ + t2_ * rFrom);
            for (int r = 0; r < rows; ++r) {
                FillColours(tinted_.data() + bytes * size_t(r), n, c0, c1, c2);
                c0 = uint8_t(c0 + t0_);
                c1 = uint8_t(c1 + t1_);
                c2 = uint8_t(c2 + t2_);
            }
            colours = tinted_.data();
            colourStep = bytes;
        } else {
            if (plainWidth_ < n) {
                Grow(plain_, bytes);
                FillColours(plain_.data(), n, c0_, c1_, c2_);
                plainWidth_ = n;
            }
            colours = plain_.data();
        }
        for (int r = 0; r < rows; ++r) {
            const uint8_t* a1 = a1Base + a1Step * size_t(r);
            // An empty row of the box leaves everything.
            if (RowEmpty(a1, n)) continue;
            BlendRun(bitmap_.PixelAt(left + kFrom, top + rFrom + r),
                     colours + colourStep * size_t(r), a3Base + a3Step * size_t(r), int(bytes));
            if (mask_) MaxRun(bitmap_.MaskAt(left + kFrom, top + rFrom + r), a1, n);
        }
    }

private:
    static void Grow(std::vector<uint8_t>& v, size_t size) {
        if (v.size() < size) v.resize(size);
    }
    static void FillColours(uint8_t* out, int n, uint8_t c0, uint8_t c1, uint8_t c2) {
        for (int k = 0; k < n; ++k) {
            out[3 * k] = c0;
            out[3 * k + 1] = c1;
            out[3 * k + 2] = c2;
        }
    }

    Bitmap& bitmap_;
    const bool mask_, tint_;
    const uint8_t c0_, c1_, c2_, t0_, t1_, t2_;
    std::vector<uint8_t> alphas_, perPixel_, tinted_, plain_;
    int plainWidth_ = 0;
};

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
                  int y, int64_t back, bool tint, int codepage) {
    if (!bitmap.HasPixels()) return;
    text = UntilZero(text);
    if (!bitmap.glyphFlag) tint = false;
    FontMetrics metrics = font.Metrics();
    if (back >= 0)
        FillBack(bitmap, x, y, font.TextExtent(std::string(text)), metrics.height, uint32_t(back));
    GlyphPass pass(bitmap, colour, bitmap.HasMask() && back < 0, tint);
    int pen = x;
    Glyph glyph;  // one working buffer for the whole pass, for fonts that keep no glyphs
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        if (IsLeadByte(lead, codepage)) {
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
        if (g.blackBoxX > 0 && g.blackBoxY > 0 && g.rowBytes >= g.blackBoxX &&
            g.coverage.size() >= size_t(g.rowBytes) * size_t(g.blackBoxY))
            pass.Draw(g, pen, y + metrics.ascent - g.originY);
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
    const FontSlot* slot = GetFontSlot(m, fontSlot);
    int cp = CodepageOfCharset(slot ? slot->charSet : kGb2312CharSet);
    auto pass = [&](uint32_t colour, int px, int py, int64_t back, bool tint) {
        RenderGlyphs(bitmap, *font, colour, text, px, py, back, tint, cp);
    };
    switch (bitmap.textStyle & 3) {
        case kTransparent:
            pass(bitmap.textColor, x, y, -1, true);
            break;
        case kOpaque:
            pass(bitmap.textColor, x, y, bitmap.backColor, false);
            break;
        case kShadow:
            pass(bitmap.shadowColor, sx, sy, -1, false);
            pass(bitmap.textColor, x, y, -1, true);
            break;
        case kOpaqueShadow:
            pass(bitmap.textColor, x, y, bitmap.backColor, false);
            pass(bitmap.shadowColor, sx, sy, -1, false);
            pass(bitmap.textColor, x, y, -1, true);
            break;
    }
    bitmap.cursorX = int16_t(uint16_t(bitmap.cursorX + font->TextExtent(std::string(text))));
}
