#include "gfx/blit.h"

#include "gfx/blit_rows.h"
#include "gfx/compose_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Rect = BlitRect;

// DrawRect's clipping: positions at or beyond the far edges reject, sizes are
// cut at the far edges, negative positions move both corners. The final test
// keeps every rectangle inside both bitmaps whatever the numbers were.
bool ClipBlit(const Bitmap& dst, const Bitmap& src, Rect& r) {
    const int dw = dst.width, dh = dst.height, sw = src.width, sh = src.height;
    if (r.dx >= dw || r.dy >= dh || r.sx >= sw || r.sy >= sh) return false;
    if (r.dx + r.w > dw) r.w = dw - r.dx;
    if (r.dy + r.h > dh) r.h = dh - r.dy;
    if (r.sx + r.w > sw) r.w = sw - r.sx;
    if (r.sy + r.h > sh) r.h = sh - r.sy;
    if (r.dx < 0) {
        r.sx -= r.dx;
        r.w += r.dx;
        r.dx = 0;
        if (r.w < 1) return false;
    }
    if (r.sx < 0) {
        r.dx -= r.sx;
        r.w += r.sx;
        r.sx = 0;
        if (r.w < 1) return false;
    }
    if (r.dy < 0) {
        r.sy -= r.dy;
        r.h += r.dy;
        r.dy = 0;
        if (r.h < 1) return false;
    }
    if (r.sy < 0) {
        r.dy -= r.sy;
        r.h += r.sy;
        r.sy = 0;
        if (r.h < 1) return false;
    }
    r.w = std::min({r.w, dw - r.dx, sw - r.sx});
    r.h = std::min({r.h, dh - r.dy, sh - r.sy});
    return r.w >= 1 && r.h >= 1;
}

// The whole rectangle inside both bitmaps, positions read as unsigned 16-bit
// values (so a negative one fails): the rule of the mask and replacing copies.
bool InsideBoth(const Bitmap& dst, const Bitmap& src, int16_t dx, int16_t dy, int16_t sx,
                int16_t sy, uint16_t w, uint16_t h) {
    return uint32_t(uint16_t(dx)) + w <= dst.width && uint32_t(uint16_t(dy)) + h <= dst.height &&
           uint32_t(uint16_t(sx)) + w <= src.width && uint32_t(uint16_t(sy)) + h <= src.height;
}

bool Overlaps(const Bitmap& dst, const Bitmap& src, const Rect& r) {
    return &dst == &src && r.dx < r.sx + r.w && r.sx < r.dx + r.w && r.dy < r.sy + r.h &&
           r.sy < r.dy + r.h;
}

// When source and destination rectangles share pixels of one bitmap, the
// per-pixel members read from a copy of the source part so that every
// destination pixel takes the source pixel as it was before the call.
const Bitmap& Unaliased(const Bitmap& dst, const Bitmap& src, Rect& r, Bitmap& scratch) {
    if (!Overlaps(dst, src, r)) return src;
    scratch.keyEnabled = src.keyEnabled;
    scratch.keyColor = src.keyColor;
    scratch.replaceEnabled = src.replaceEnabled;
    scratch.replaceFrom = src.replaceFrom;
    scratch.replaceTo = src.replaceTo;
    scratch.opacityLevel = src.opacityLevel;
    scratch.CreateBlank(uint16_t(r.w), uint16_t(r.h), src.HasMask());
    for (int i = 0; i < r.h; ++i) {
        std::memcpy(scratch.PixelAt(0, i), src.PixelAt(r.sx, r.sy + i), size_t(r.w) * 3);
        if (src.HasMask())
            std::memcpy(scratch.MaskAt(0, i), src.MaskAt(r.sx, r.sy + i), size_t(r.w));
    }
    r.sx = r.sy = 0;
    return scratch;
}

inline bool Same3(const uint8_t* p, const std::array<uint8_t, 3>& c) {
    return p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
}

inline void Blend3(uint8_t* d, const uint8_t* c, int32_t a) {
    d[0] = BlendChannel(d[0], c[0], a);
    d[1] = BlendChannel(d[1], c[1], a);
    d[2] = BlendChannel(d[2], c[2], a);
}

// One member of the family per combination of settings, so the per-pixel loop
// tests only what is in force. Level with Replace: replaced pixels take the
// whole opacity level as weight, the others their mask byte. Level alone: the
// weight is the mask byte limited to the level's low 8 bits.
template <bool kKey, bool kMask, bool kReplace, bool kLevel>
void DrawMember(Bitmap& dst, const Bitmap& src, const Rect& r) {
    const int32_t level = src.opacityLevel;
    const int32_t levelCap = level & 0xFF;
    const auto key = src.keyColor;
    const auto from = src.replaceFrom;
    const auto to = src.replaceTo;
    for (int i = 0; i < r.h; ++i) {
        uint8_t* d = dst.PixelAt(r.dx, r.dy + i);
        const uint8_t* s = src.PixelAt(r.sx, r.sy + i);
        const uint8_t* a = kMask ? src.MaskAt(r.sx, r.sy + i) : nullptr;
        for (int j = 0; j < r.w; ++j, d += 3, s += 3) {
            [[maybe_unused]] int32_t weight = 255;
            if constexpr (kMask) {
                weight = a[j];
                if (weight == 0) continue;
            }
            if constexpr (kKey) {
                if (Same3(s, key)) continue;
            }
            if constexpr (kReplace) {
                if (Same3(s, from)) {
                    if constexpr (kMask) {
                        Blend3(d, to.data(), kLevel ? level : weight);
                    } else {
                        std::memcpy(d, to.data(), 3);
                    }
                    continue;
                }
            }
            if constexpr (kMask) {
                if constexpr (kLevel && !kReplace) weight = std::min(weight, levelCap);
                Blend3(d, s, weight);
            } else {
                std::memcpy(d, s, 3);
            }
        }
    }
}

// The rows of r for the composition kernels: the bitmaps are stored bottom-up,
// so each row lies a stride before the one above it.
ComposeRows ComposeRowsOf(Bitmap& dst, const Bitmap& src, const Rect& r) {
    return {dst.PixelAt(r.dx, r.dy),
            -ptrdiff_t(dst.stride),
            src.PixelAt(r.sx, r.sy),
            -ptrdiff_t(src.stride),
            src.HasMask() ? src.MaskAt(r.sx, r.sy) : nullptr,
            -ptrdiff_t(src.width),
            r.h,
            r.w};
}

// The members with a mask and no replacement (mask; key and mask; mask and
// level) as one weighted blend per pixel: a skipped pixel has weight 0, which
// leaves the destination as it was, so the rows run through the fused vector
// kernels and give the same bytes as the per-pixel rule.
template <bool kKey, bool kLevel>
void MaskedMember(Bitmap& dst, const Bitmap& src, const Rect& r) {
    const uint8_t cap = kLevel ? uint8_t(src.opacityLevel & 0xFF) : 255;
    if (kLevel && cap == 0) return;
    ChosenComposeKernels().maskedBlendRows(ComposeRowsOf(dst, src, r), cap, kKey, src.keyColor);
}

// The colour-keyed copy: key pixels keep the destination, the others take the
// source pixel unchanged.
void KeyedMember(Bitmap& dst, const Bitmap& src, const Rect& r) {
    ChosenComposeKernels().keyedCopyRows(ComposeRowsOf(dst, src, r), src.keyColor);
}

void CopyPixels(Bitmap& dst, const Bitmap& src, const Rect& r) {
    const size_t n = size_t(r.w) * 3;
    // Within one bitmap, copy rows in the order that never overwrites a row
    // still to be read; memmove handles the overlap inside a row.
    if (&dst != &src) {
        // Bottom-up rows: each row a stride before the one above it.
        uint8_t* d = dst.PixelAt(r.dx, r.dy);
        const uint8_t* s = src.PixelAt(r.sx, r.sy);
        for (int i = 0; i < r.h; ++i, d -= dst.stride, s -= src.stride) CopyRowBytes(d, s, n);
    } else if (r.dy > r.sy) {
        for (int i = r.h - 1; i >= 0; --i)
            std::memmove(dst.PixelAt(r.dx, r.dy + i), src.PixelAt(r.sx, r.sy + i), n);
    } else {
        for (int i = 0; i < r.h; ++i)
            std::memmove(dst.PixelAt(r.dx, r.dy + i), src.PixelAt(r.sx, r.sy + i), n);
    }
}

void CopyMaskBytes(Bitmap& dst, const Bitmap& src, const Rect& r) {
    const size_t n = size_t(r.w);
    if (&dst != &src) {
        for (int i = 0; i < r.h; ++i)
            CopyRowBytes(dst.MaskAt(r.dx, r.dy + i), src.MaskAt(r.sx, r.sy + i), n);
    } else if (r.dy > r.sy) {
        for (int i = r.h - 1; i >= 0; --i)
            std::memmove(dst.MaskAt(r.dx, r.dy + i), src.MaskAt(r.sx, r.sy + i), n);
    } else {
        for (int i = 0; i < r.h; ++i)
            std::memmove(dst.MaskAt(r.dx, r.dy + i), src.MaskAt(r.sx, r.sy + i), n);
    }
}

Rect MakeRect(int16_t dx, int16_t dy, int16_t sx, int16_t sy, uint16_t w, uint16_t h) {
    return Rect{dx, dy, sx, sy, w, h};
}

}  // namespace

uint8_t DrawModeOf(const Bitmap& s) {
    return uint8_t((s.replaceEnabled ? kModeReplace : 0) | (s.HasMask() ? kModeMask : 0) |
                   (s.keyEnabled ? kModeKey : 0) | (s.opacityLevel >= 0 ? kModeLevel : 0));
}

namespace {

using Member = void (*)(Bitmap&, const Bitmap&, const Rect&);

// DrawRect's member for a DrawMode.
Member DrawMemberFor(uint8_t mode) {
    switch (mode) {
        case 1:
            return DrawMember<false, false, true, false>;
        case 2:
            return MaskedMember<false, false>;
        case 3:
            return DrawMember<false, true, true, false>;
        case 4:
            return KeyedMember;
        case 5:
            return DrawMember<true, false, true, false>;
        case 6:
            return MaskedMember<true, false>;
        case 7:
            return DrawMember<true, true, true, false>;
        case 10:
            return MaskedMember<false, true>;
        case 11:
            return DrawMember<false, true, true, true>;
        case 15:
            return DrawMember<true, true, true, true>;
        default:  // 0, 8, 9, 12, 13, 14: the plain copy, settings ignored
            return CopyPixels;
    }
}

}  // namespace

bool DrawRect(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
              int16_t srcY, uint16_t width, uint16_t height) {
    if (!dst.HasPixels()) return false;
    Rect r = MakeRect(dstX, dstY, srcX, srcY, width, height);
    if (!ClipBlit(dst, src, r)) return true;
    const Member member = DrawMemberFor(DrawModeOf(src));
    if (member == CopyPixels) {
        CopyPixels(dst, src, r);  // copies overlapping rows in a safe order itself
        return true;
    }
    Bitmap scratch;
    member(dst, Unaliased(dst, src, r, scratch), r);
    return true;
}

bool BandedBlit::Prepare(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                         int16_t srcY, uint16_t width, uint16_t height, bool plainCopy) {
    member_ = nullptr;
    if (&dst == &src || !dst.HasPixels()) return false;
    Rect r = MakeRect(dstX, dstY, srcX, srcY, width, height);
    if (!ClipBlit(dst, src, r)) return true;
    dst_ = &dst;
    src_ = &src;
    r_ = r;
    member_ = plainCopy ? CopyPixels : DrawMemberFor(DrawModeOf(src));
    return true;
}

bool BandedBlit::PrepareDraw(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY,
                             int16_t srcX, int16_t srcY, uint16_t width, uint16_t height) {
    return Prepare(dst, src, dstX, dstY, srcX, srcY, width, height, false);
}

bool BandedBlit::PrepareCopy(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY,
                             int16_t srcX, int16_t srcY, uint16_t width, uint16_t height) {
    return Prepare(dst, src, dstX, dstY, srcX, srcY, width, height, true);
}

void BandedBlit::DrawRows(int top, int bottom) const {
    if (!member_) return;
    const int from = std::max(top, r_.dy), to = std::min(bottom, r_.dy + r_.h);
    if (from >= to) return;
    const Rect band{r_.dx, from, r_.sx, r_.sy + (from - r_.dy), r_.w, to - from};
    member_(*dst_, *src_, band);
}

bool CopyRectGdi(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                 int16_t srcY, uint16_t width, uint16_t height) {
    Rect r = MakeRect(dstX, dstY, srcX, srcY, width, height);
    if (dst.HasPixels() && ClipBlit(dst, src, r)) CopyPixels(dst, src, r);
    return true;
}

bool CopyMaskRect(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                  int16_t srcY, uint16_t width, uint16_t height) {
    if (!dst.HasMask() || !src.HasMask()) return true;
    if (!InsideBoth(dst, src, dstX, dstY, srcX, srcY, width, height)) return false;
    if (width == 0 || height == 0) return true;
    CopyMaskBytes(dst, src, MakeRect(dstX, dstY, srcX, srcY, width, height));
    return true;
}

bool CopyRectReplacing(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                       int16_t srcY, uint16_t width, uint16_t height) {
    if (!InsideBoth(dst, src, dstX, dstY, srcX, srcY, width, height)) return false;
    if (width == 0 || height == 0) return true;
    Rect r = MakeRect(dstX, dstY, srcX, srcY, width, height);
    Bitmap scratch;
    const Bitmap& s = Unaliased(dst, src, r, scratch);
    const bool masks = dst.HasMask() && s.HasMask();
    const bool level = masks && s.opacityLevel >= 0;
    const uint8_t levelByte = uint8_t(s.opacityLevel & 0xFF);
    for (int i = 0; i < r.h; ++i) {
        uint8_t* d = dst.PixelAt(r.dx, r.dy + i);
        const uint8_t* p = s.PixelAt(r.sx, r.sy + i);
        uint8_t* dm = masks ? dst.MaskAt(r.dx, r.dy + i) : nullptr;
        const uint8_t* sm = masks ? s.MaskAt(r.sx, r.sy + i) : nullptr;
        for (int j = 0; j < r.w; ++j, d += 3, p += 3) {
            const bool replaced = Same3(p, s.replaceFrom);
            std::memcpy(d, replaced ? s.replaceTo.data() : p, 3);
            if (masks) dm[j] = (replaced && level) ? levelByte : sm[j];
        }
    }
    return true;
}

bool CopyRectRaw(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                 int16_t srcY, uint16_t width, uint16_t height) {
    if (src.replaceEnabled)
        return CopyRectReplacing(dst, src, dstX, dstY, srcX, srcY, width, height);
    if (src.keyEnabled && !dst.HasMask()) {
        if (!dst.HasPixels()) return false;
        Rect r = MakeRect(dstX, dstY, srcX, srcY, width, height);
        if (ClipBlit(dst, src, r)) {
            Bitmap scratch;
            KeyedMember(dst, Unaliased(dst, src, r, scratch), r);
        }
        return true;
    }
    CopyRectGdi(dst, src, dstX, dstY, srcX, srcY, width, height);
    if (dst.HasMask()) return CopyMaskRect(dst, src, dstX, dstY, srcX, srcY, width, height);
    return true;
}

bool FillRect(Bitmap& b, int x, int y, int width, int height, uint32_t color, uint8_t maskValue) {
    if (x >= b.width || y >= b.height) return false;
    if (width < 1) width = b.width;
    if (height < 1) height = b.height;
    // Negative positions are clipped to the bitmap: the rectangle keeps its far edge.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    if (x + width > b.width) width = b.width - x;
    if (y + height > b.height) height = b.height - y;
    if (width < 1 || height < 1) return true;
    const uint8_t px[3] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};
    for (int i = 0; i < height; ++i) {
        uint8_t* d = b.PixelAt(x, y + i);
        for (int j = 0; j < width; ++j, d += 3) std::memcpy(d, px, 3);
        if (b.HasMask()) std::memset(b.MaskAt(x, y + i), maskValue, size_t(width));
    }
    return true;
}
