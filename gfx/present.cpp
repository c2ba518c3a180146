// Presentation bookkeeping: what changed since the last frame, the composition
// of the layers onto slot 0 and the copy of slot 0 to the display.
#include <algorithm>
#include <array>
#include <cstdint>

#include "gfx/blit.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "gfx/present.h"

void AddDirtyRect(Machine& m, uint8_t layer, int x, int y, int width, int height) {
    GfxState& g = Gfx(m);
    if (!g.display || g.presentState == kPresentFull) return;
    if (layer > g.layerCount || width == 0 || height == 0) return;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    DirtyRect& r = g.dirty;
    r.left = std::min(r.left, x);
    r.top = std::min(r.top, y);
    r.right = std::max(r.right, x + width);
    r.bottom = std::max(r.bottom, y + height);
    g.presentState = kPresentDirty;
}

void MarkLayerChanged(Machine& m, uint8_t layer) {
    GfxState& g = Gfx(m);
    if (g.display && layer <= g.layerCount) g.presentState = kPresentFull;
}

void SetLayerCount(Machine& m, uint8_t count) {
    GfxState& g = Gfx(m);
    if (!g.display) return;
    // Every layer must name an existing slot.
    int limit = g.SlotCount() == 0 ? 0 : g.SlotCount() - 1;
    g.layerCount = uint8_t(std::min<int>(count, limit));
    g.presentState = kPresentFull;
}

bool SetLayerVisible(Machine& m, uint8_t slot, uint8_t visible) {
    GfxState& g = Gfx(m);
    if (!g.display || slot >= g.SlotCount()) return false;
    g.slots[slot].visible = visible;
    g.presentState = kPresentFull;
    return true;
}

void ComposeLayers(Machine& m) {
    GfxState& g = Gfx(m);
    Bitmap* screen = g.SlotBitmap(0);
    if (!screen || g.presentState == kPresentNone) return;
    const bool full = g.presentState == kPresentFull;
    const DirtyRect& r = g.dirty;
    // Right and bottom count as inclusive here, one pixel more than the union.
    const int16_t boxX = int16_t(std::min(r.left, 0x7FFF));
    const int16_t boxY = int16_t(std::min(r.top, 0x7FFF));
    const uint16_t boxW = uint16_t(std::clamp(r.right - r.left + 1, 0, 0xFFFF));
    const uint16_t boxH = uint16_t(std::clamp(r.bottom - r.top + 1, 0, 0xFFFF));
    // Every layer is clipped once, then the layers are drawn a band of rows
    // at a time, so the band of the screen stays in cache across them. The
    // blits are kept from one call to the next (each is prepared before use):
    // setting up 256 of them on every call took longer than drawing a small
    // dirty box.
    static thread_local std::array<BandedBlit, 256> blits;
    int count = 0, top = INT32_MAX, bottom = 0;
    for (int i = 1; i <= g.layerCount && i < g.SlotCount(); ++i) {
        const BitmapSlot& s = g.slots[size_t(i)];
        if (!s.bitmap || !s.visible) continue;
        // A dirty box takes every layer as aligned with the screen: its own
        // position and source offset are not applied.
        int16_t dx = full ? s.dstX : boxX, dy = full ? s.dstY : boxY;
        int16_t sx = full ? s.srcX : boxX, sy = full ? s.srcY : boxY;
        uint16_t w = full ? s.viewWidth : boxW, h = full ? s.viewHeight : boxH;
        BandedBlit& b = blits[size_t(count++)];
        // Layer 1 is the opaque background: its draw settings are ignored.
        const bool banded = i == 1 ? b.PrepareCopy(*screen, *s.bitmap, dx, dy, sx, sy, w, h)
                                   : b.PrepareDraw(*screen, *s.bitmap, dx, dy, sx, sy, w, h);
        if (!banded) return;  // no pixels to draw on
        top = std::min(top, b.Top());
        bottom = std::max(bottom, b.Bottom());
    }
    constexpr int kBandRows = 8;
    for (int y = top; y < bottom; y += kBandRows)
        for (int n = 0; n < count; ++n) blits[size_t(n)].DrawRows(y, y + kBandRows);
}

namespace {

// Shows `shown` (slot 0, or a picture of its size in its place): only
// `changed` when set, else all of it. A lost display is restored and shown
// once more; a windowed display that cannot be restored is gone for good, a
// full-screen one is given back to the caller, which falls back to windowed.
bool Show(Machine& m, const Bitmap& shown, const PictureRect* changed) {
    GfxState& g = Gfx(m);
    const bool ok = changed ? PresentChangedPart(m, shown, *changed) : PresentBitmap(m, shown);
    if (!ok && (!RestoreSurfaces(m) || !PresentBitmap(m, shown))) {
        if (!IsFullScreen(m)) g.surfacesLost = 1;
        return false;
    }
    g.dirty.Clear();
    g.presentState = kPresentNone;
    return true;
}

}  // namespace

bool ComposeAndPresent(Machine& m) {
    GfxState& g = Gfx(m);
    if (!g.display || g.presentState == kPresentNone) return true;
    if (g.surfacesLost) return false;
    const bool dirtyOnly = g.presentState == kPresentDirty;
    ComposeLayers(m);
    Bitmap* screen = g.SlotBitmap(0);
    if (!screen) {
        g.dirty.Clear();
        g.presentState = kPresentNone;
        return true;
    }
    // Composition redraws the dirty box one pixel wider and taller than the
    // union; the display takes the same area.
    const PictureRect changed = ComposedPart(m);
    return Show(m, *screen, dirtyOnly ? &changed : nullptr);
}

PictureRect ComposedPart(Machine& m) {
    const DirtyRect& d = Gfx(m).dirty;
    return {d.left, d.top, d.right + 1, d.bottom + 1};
}

bool PresentCovered(Machine& m, bool coverChanged, const PictureCover& cover) {
    GfxState& g = Gfx(m);
    if (!g.display) return true;
    if (g.surfacesLost) return false;
    if (g.presentState == kPresentNone && !coverChanged) return true;
    Bitmap* screen = g.SlotBitmap(0);
    if (!screen || !screen->HasPixels()) return ComposeAndPresent(m);
    const bool dirtyOnly = g.presentState == kPresentDirty && !coverChanged;
    const PictureRect part = ComposedPart(m);
    ComposeLayers(m);
    const CoveredPicture shown = cover(*screen, dirtyOnly ? &part : nullptr);
    return Show(m, *shown.picture, shown.changed ? &*shown.changed : nullptr);
}

void RepaintCovered(Machine& m, const Bitmap& shown) {
    GfxState& g = Gfx(m);
    if (g.display && !g.surfacesLost) PresentBitmap(m, shown);
}

bool PresentFrame(Machine& m) {
    return ComposeAndPresent(m);
}

int EnsureSurfaces(Machine& m) {
    GfxState& g = Gfx(m);
    if (!g.display) return 0;
    for (;;) {
        if (RestoreSurfaces(m)) return 1;
        if (!IsFullScreen(m) || !SetFullScreen(m, false)) {
            g.surfacesLost = 1;
            return 2;
        }
    }
}

bool RepaintSlot(Machine& m, uint8_t slot) {
    GfxState& g = Gfx(m);
    Bitmap* b = g.SlotBitmap(slot);
    if (!b || EnsureSurfaces(m) != 1) return false;
    PresentBitmap(m, *b);
    return true;
}
