#include "gfx/transitions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/bitmap.h"
#include "gfx/blit.h"
#include "gfx/gfx_state.h"
#include "gfx/present.h"
#include "vm/engine_texts.h"

namespace {

// The 4 x 4 ordered-dither matrix: every cell value once, so a dither wipe
// changes each pixel exactly once in its 16 steps.
constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

constexpr int kBitmapKinds[7] = {kWipeDither,   kWipeRows8,     kWipeDitherAlt, kWipeRows16,
                                 kWipeColumns8, kWipeColumns16, kWipeSweep};
constexpr int kColorKinds[7] = {kWipeColorDither, kWipeColorRows8,    kWipeColorDitherAlt,
                                kWipeColorRows16, kWipeColorColumns8, kWipeColorColumns16,
                                kWipeColorSweep};
constexpr int kSweepStart = -240;

enum class Pattern { Dither, Rows8, Rows16, Columns8, Columns16, Sweep, None };

Pattern PatternOf(int kind) {
    switch (kind) {
        case kWipeDither:
        case kWipeDitherAlt:
        case kWipeColorDither:
        case kWipeColorDitherAlt:
            return Pattern::Dither;
        case kWipeRows8:
        case kWipeColorRows8:
            return Pattern::Rows8;
        case kWipeRows16:
        case kWipeColorRows16:
            return Pattern::Rows16;
        case kWipeColumns8:
        case kWipeColorColumns8:
            return Pattern::Columns8;
        case kWipeColumns16:
        case kWipeColorColumns16:
            return Pattern::Columns16;
        case kWipeSweep:
        case kWipeColorSweep:
            return Pattern::Sweep;
        default:
            return Pattern::None;
    }
}

bool IsColorKind(int kind) {
    return (kind >= kWipeColorDither && kind <= kWipeColorColumns8) || kind >= kWipeColorDitherAlt;
}

// The part of the wipe rectangle that lies inside the bitmaps, as rows and
// columns of the rectangle. Negative positions were never clipped by the
// original; the pattern keeps its place and only the outside pixels are left out.
struct Span {
    int i0, i1, j0, j1;
};

Span Visible(const Bitmap& dst, const Bitmap* src, const std::array<int, 6>& r) {
    const int x = r[0], y = r[1], sx = r[2], sy = r[3], w = r[4], h = r[5];
    Span s{std::max(0, -y), h, std::max(0, -x), w};
    s.i1 = std::min(s.i1, int(dst.height) - y);
    s.j1 = std::min(s.j1, int(dst.width) - x);
    if (src) {
        s.i0 = std::max(s.i0, -sy);
        s.j0 = std::max(s.j0, -sx);
        s.i1 = std::min(s.i1, int(src->height) - sy);
        s.j1 = std::min(s.j1, int(src->width) - sx);
    }
    return s;
}

// The first j >= from with j = residue (mod step).
int FirstOf(int from, int residue, int step) {
    return from + ((residue - from) % step + step) % step;
}

// The column of the dither matrix's row `row` that holds step k, or -1.
int DitherColumn(int row, int k) {
    for (int c = 0; c < 4; ++c)
        if (kDither[row][c] == k) return c;
    return -1;
}

// Calls draw(i, j) for every pixel of the visible span that step k of the
// pattern changes, row by row, visiting only those pixels: a step draws one
// row or column in 8 or 16, one dither cell in 16 or 16 sweep columns.
template <class Draw>
void ForStepPixels(Pattern p, bool maskPath, int k, int w, int h, const Span& s, Draw&& draw) {
    auto columns = [&](int i, int first, int end, int step) {
        for (int j = first; j < end; j += step) draw(i, j);
    };
    switch (p) {
        case Pattern::Rows8:
        case Pattern::Rows16: {
            const int period = p == Pattern::Rows8 ? 8 : 16;
            if (k < 0 || k >= period) return;
            for (int i = FirstOf(s.i0, k, period); i < s.i1; i += period) columns(i, s.j0, s.j1, 1);
            return;
        }
        case Pattern::Columns8:
        case Pattern::Columns16: {
            const int period = p == Pattern::Columns8 ? 8 : 16;
            if (k < 0 || k >= period) return;
            const int first = FirstOf(s.j0, k, period);
            for (int i = s.i0; i < s.i1; ++i) columns(i, first, s.j1, period);
            return;
        }
        case Pattern::Sweep: {
            // Columns k, k + 15, ... k + 225: sixteen of them from k on.
            const int first = k >= s.j0 ? k : FirstOf(s.j0, k, 15);
            const int end = std::min(s.j1, k + 15 * 15 + 1);
            for (int i = s.i0; i < s.i1; ++i) columns(i, first, end, 15);
            return;
        }
        case Pattern::Dither:
            // Paths with mask planes count the cell from the rectangle's
            // top-left, the others from its bottom-right, as the original did.
            for (int i = s.i0; i < s.i1; ++i) {
                const int row = maskPath ? (i & 3) : ((h - i) & 3);
                const int c = DitherColumn(row, k);
                if (c < 0) continue;
                const int residue = maskPath ? c : ((w - c) & 3);
                columns(i, FirstOf(s.j0, residue, 4), s.j1, 4);
            }
            return;
        case Pattern::None:
            return;
    }
}

// Runs one step of the wipe held by dst; true when the wipe has finished.
bool RunStep(Bitmap& dst) {
    const int kind = dst.wipeKind;
    const Pattern p = PatternOf(kind);
    if (p == Pattern::None) return true;
    const bool color = IsColorKind(kind);
    const Bitmap* src = color ? nullptr : dst.wipeSource;
    const auto& r = dst.wipeRect;
    const int k = dst.wipeStep;
    const int w = r[4], h = r[5];
    const Span s = Visible(dst, src, r);
    const bool maskPath = color ? dst.HasMask() : (src && src->HasMask());
    if (s.i1 > s.i0 && s.j1 > s.j0 && (color || src) && dst.HasPixels() &&
        (color || src->HasPixels())) {
        if (color) {
            ForStepPixels(p, maskPath, k, w, h, s, [&](int i, int j) {
                std::memcpy(dst.PixelAt(r[0] + j, r[1] + i), dst.wipeColor.data(), 3);
                if (dst.HasMask()) *dst.MaskAt(r[0] + j, r[1] + i) = dst.wipeMaskValue;
            });
        } else if (!src->HasMask()) {
            ForStepPixels(p, maskPath, k, w, h, s, [&](int i, int j) {
                std::memcpy(dst.PixelAt(r[0] + j, r[1] + i), src->PixelAt(r[2] + j, r[3] + i), 3);
            });
        } else if (!dst.HasMask()) {
            ForStepPixels(p, maskPath, k, w, h, s, [&](int i, int j) {
                uint8_t* d = dst.PixelAt(r[0] + j, r[1] + i);
                const uint8_t* c = src->PixelAt(r[2] + j, r[3] + i);
                const int a = *src->MaskAt(r[2] + j, r[3] + i);
                for (int b = 0; b < 3; ++b) d[b] = BlendChannel(d[b], c[b], a);
            });
        } else {
            ForStepPixels(p, maskPath, k, w, h, s, [&](int i, int j) {
                std::memcpy(dst.PixelAt(r[0] + j, r[1] + i), src->PixelAt(r[2] + j, r[3] + i), 3);
                *dst.MaskAt(r[0] + j, r[1] + i) = *src->MaskAt(r[2] + j, r[3] + i);
            });
        }
    }
    if (p == Pattern::Sweep) {
        dst.wipeStep += 16;
        return dst.wipeStep >= w;
    }
    dst.wipeStep += 1;
    const int steps = (p == Pattern::Rows8 || p == Pattern::Columns8) ? 8 : 16;
    return dst.wipeStep >= steps;
}

void Start(Machine& m, Bitmap& dst, uint8_t slot, int kind) {
    dst.wipeKind = kind;
    dst.wipeStep = PatternOf(kind) == Pattern::Sweep ? kSweepStart : 0;
    // The first step comes wipeSpeed milliseconds later at the earliest.
    dst.wipeTimer = m.NowMs() + uint32_t(dst.wipeSpeed);
    Gfx(m).runningWipe = slot;
}

// Clamps the size at the right and bottom edges; a rectangle that ends up
// with no width or height draws nothing but still takes its normal steps.
void ClampSize(const Bitmap& b, int x, int y, int& w, int& h) {
    if (x + w > b.width) w = b.width - x;
    if (y + h > b.height) h = b.height - y;
    w = std::max(w, 0);
    h = std::max(h, 0);
}

}  // namespace

bool BeginBitmapWipe(Machine& m, uint8_t pattern, uint8_t dstSlot, uint8_t srcSlot, int16_t x,
                     int16_t y, int16_t sourceX, int16_t sourceY, uint16_t width, uint16_t height) {
    GfxState& g = Gfx(m);
    Bitmap* dst = g.SlotBitmap(dstSlot);
    Bitmap* src = g.SlotBitmap(srcSlot);
    if (!dst || !src || g.runningWipe >= 0 || pattern > 6) return false;
    int w = width, h = height;
    ClampSize(*dst, x, y, w, h);
    ClampSize(*src, sourceX, sourceY, w, h);
    dst->wipeSource = src;
    dst->wipeRect = {x, y, sourceX, sourceY, w, h};
    Start(m, *dst, dstSlot, kBitmapKinds[pattern]);
    return true;
}

bool BeginColorWipe(Machine& m, uint8_t pattern, uint8_t slot, int16_t x, int16_t y, uint16_t width,
                    uint16_t height, uint8_t red, uint8_t green, uint8_t blue, uint8_t maskValue) {
    GfxState& g = Gfx(m);
    Bitmap* dst = g.SlotBitmap(slot);
    if (!dst || g.runningWipe >= 0 || pattern > 6) return false;
    int w = width, h = height;
    ClampSize(*dst, x, y, w, h);
    dst->wipeSource = nullptr;
    dst->wipeRect = {x, y, 0, 0, w, h};
    dst->wipeColor = {blue, green, red};
    dst->wipeMaskValue = maskValue;
    Start(m, *dst, slot, kColorKinds[pattern]);
    return true;
}

bool StepWipe(Machine& m) {
    GfxState& g = Gfx(m);
    if (g.runningWipe < 0) return true;
    Bitmap* dst = g.SlotBitmap(g.runningWipe);
    if (!dst) {
        g.runningWipe = -1;
        return true;
    }
    bool finished = false;
    const uint32_t now = m.NowMs();
    if (HasReached(now, dst->wipeTimer)) {
        // Re-armed from now: steps are at least wipeSpeed apart and never catch up.
        dst->wipeTimer = now + uint32_t(dst->wipeSpeed);
        finished = RunStep(*dst);
    }
    const Span s = Visible(*dst,
                           PatternOf(dst->wipeKind) == Pattern::None || IsColorKind(dst->wipeKind)
                               ? nullptr
                               : dst->wipeSource,
                           dst->wipeRect);
    if (s.i1 > s.i0 && s.j1 > s.j0)
        AddDirtyRect(m, uint8_t(g.runningWipe), dst->wipeRect[0] + s.j0, dst->wipeRect[1] + s.i0,
                     s.j1 - s.j0, s.i1 - s.i0);
    if (!finished) return false;
    g.runningWipe = -1;
    return true;
}

void TransitionWait(Machine& m) {
    if (StepWipe(m)) {
        m.Current().state = kRunning;
        return;
    }
    GfxState& g = Gfx(m);
    if (Bitmap* dst = g.SlotBitmap(g.runningWipe)) m.WakeAt(dst->wipeTimer);  // the next step
}

void SetWipeSpeed(Machine& m, uint8_t slot, uint16_t milliseconds) {
    GfxState& g = Gfx(m);
    if (slot >= g.SlotCount()) return;
    Bitmap* b = g.SlotBitmap(slot);
    if (!b) {
        char text[256];
        std::snprintf(text, sizeof text, texts::kWipeSpeedNoBitmapFormat, int(slot));
        m.Say("SetWipeSpeed: bitmap slot " + std::to_string(slot) +
              " holds no bitmap; the wipe speed is not set (task " +
              std::to_string(m.currentIndex) + ", " + m.DescribeBlock(m.Current().block) +
              " at offset " + std::to_string(m.commandOffset) + ")");
        m.ShowBox(texts::kLatinErrorCaption, text, win32::MB_OK, texts::kEngineCodepage);
        return;
    }
    b->wipeSpeed = milliseconds;
}

void StopWipeTouching(Machine& m, const Bitmap& bitmap) {
    GfxState& g = Gfx(m);
    Bitmap* dst = g.SlotBitmap(g.runningWipe);
    if (!dst) return;
    if (dst == &bitmap || (!IsColorKind(dst->wipeKind) && dst->wipeSource == &bitmap)) {
        dst->wipeSource = nullptr;
        g.runningWipe = -1;
    }
}
