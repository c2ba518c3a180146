#pragma once
#include <cstdint>

#include "platform/screen.h"

// What both presenters share: the nearest-neighbour mapping of a view onto the
// display area and the row conversions of the engine's picture.

// The picture pixel that display pixel `t` of a `target`-pixel side shows,
// for a view of `size` pixels starting at `start`.
inline int SourceOf(int t, int start, int size, int target) {
    return start + int(int64_t(t) * size / target);
}

// The display pixels [first, end) of a `target`-pixel side whose picture pixel
// lies in [from, to), for a view of `size` pixels starting at `start`.
void DisplaySpanOf(int from, int to, int start, int size, int target, int& first, int& end);

// The area of the display to convert again for a change of `changed` under
// `view` stretched to tw x th, in display pixels relative to the area's origin.
struct DisplayArea {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
DisplayArea ChangedArea(const PictureRect& changed, const ViewRect& view, int tw, int th);

// n pixels blue green red to red green blue.
void BgrToRgbRow(uint8_t* out, const uint8_t* in, int n);
// n pixels blue green red to 0xFFRRGGBB words.
void BgrToArgbRow(uint32_t* out, const uint8_t* in, int n);
