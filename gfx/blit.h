#pragma once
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
