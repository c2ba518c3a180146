#pragma once
#include <climits>
#include <cstdint>

#include "gfx/bitmap.h"

// Blend of one channel: d + floor((c - d) * a / 256), stored modulo 256. The
// original took bits 8-15 of a 16-bit product, which is exactly this rounding
// toward negative infinity, so 255 over 0 with weight 255 gives 254.
inline uint8_t BlendChannel(uint8_t d, uint8_t c, int32_t a) {
    uint32_t product = uint32_t(int32_t(c) - int32_t(d)) * uint32_t(a);
    return uint8_t(d + uint8_t(product >> 8));
}

// DrawMode bits, built from the source bitmap's draw settings.
enum DrawModeBits : uint8_t {
    kModeReplace = 1,
    kModeMask = 2,
    kModeKey = 4,
    kModeLevel = 8,
};
uint8_t DrawModeOf(const Bitmap& source);

// The members of the blit family. Positions are the scripts' signed 16-bit
// values, sizes unsigned 16-bit. Every member clips against both bitmaps (or
// refuses, as its rule says) before it touches a byte.

// Draws with the source's colour key, mask plane, replacement and opacity.
// False only when the destination has no pixels.
bool DrawRect(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
              int16_t srcY, uint16_t width, uint16_t height);
// A DrawRect (or a CopyRectGdi) clipped once, with its member chosen once, then
// drawn a band of destination rows at a time: several sources drawn band by
// band onto one destination keep the band in cache from one source to the
// next, and give the same bytes as whole calls in the same order, since no
// source is the destination.
// A rectangle of the blit family after clipping: destination and source
// positions (rows from the top) and the size.
struct BlitRect {
    int dx, dy, sx, sy, w, h;
};

class BandedBlit {
public:
    // False when the call cannot be banded (the source is the destination, or
    // the destination has no pixels); true otherwise, also when nothing is drawn.
    bool PrepareDraw(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                     int16_t srcY, uint16_t width, uint16_t height);
    bool PrepareCopy(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                     int16_t srcY, uint16_t width, uint16_t height);
    // Draws the part that falls in destination rows [top, bottom) (from the top).
    void DrawRows(int top, int bottom) const;
    // The destination rows drawn, [Top, Bottom); empty when nothing is drawn.
    int Top() const { return member_ ? r_.dy : INT32_MAX; }
    int Bottom() const { return member_ ? r_.dy + r_.h : 0; }

private:
    bool Prepare(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                 int16_t srcY, uint16_t width, uint16_t height, bool plainCopy);
    Bitmap* dst_ = nullptr;
    const Bitmap* src_ = nullptr;
    BlitRect r_{};
    // The member, null when nothing is drawn.
    void (*member_)(Bitmap&, const Bitmap&, const BlitRect&) = nullptr;
};

// A plain clipped copy of the pixels; mask planes are not touched. Overlapping
// rectangles of one bitmap copy correctly.
bool CopyRectGdi(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                 int16_t srcY, uint16_t width, uint16_t height);
// The copy used to build pictures from parts: pixels and, when the destination
// has a mask plane, the mask bytes too.
bool CopyRectRaw(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                 int16_t srcY, uint16_t width, uint16_t height);
// The mask bytes of a rectangle that lies wholly inside both bitmaps; true
// without copying when either bitmap has no mask plane.
bool CopyMaskRect(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                  int16_t srcY, uint16_t width, uint16_t height);
// The copy of a replacing source; the rectangle must lie inside both bitmaps.
bool CopyRectReplacing(Bitmap& dst, const Bitmap& src, int16_t dstX, int16_t dstY, int16_t srcX,
                       int16_t srcY, uint16_t width, uint16_t height);
// Fills with color (red in the low byte) and, with a mask plane, maskValue.
// A width or height below 1 reaches to the bitmap's edge. False when x or y
// lies at or beyond the bitmap's right or bottom edge.
bool FillRect(Bitmap& bitmap, int x, int y, int width, int height, uint32_t color,
              uint8_t maskValue);
