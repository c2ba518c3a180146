#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/display.h"
#include "vm/archive.h"
#include "vm/machine.h"

// Where a slot's bitmap is shown: the part of it and the place on the picture.
struct SlotPlacement {
    uint8_t visible = 0;
    int16_t dstX = 0, dstY = 0;  // always 0: layers are drawn at the picture's origin
    uint16_t viewWidth = 0, viewHeight = 0;
    int16_t srcX = 0, srcY = 0;
    uint16_t logicalWidth = 0, logicalHeight = 0;
};

// One entry of the bitmap slot table. Scripts name bitmaps only by slot number.
struct BitmapSlot : SlotPlacement {
    std::unique_ptr<Bitmap> bitmap;  // null = empty slot; the slot owns it
};

// PresentState values.
enum PresentStateValue : uint8_t {
    kPresentNone = 0,
    kPresentFull = 1,
    kPresentDirty = 2,
};

// Bounding box of the changes reported since the last presentation; right and
// bottom are exclusive while it accumulates.
struct DirtyRect {
    int left = 65535, top = 65535, right = 0, bottom = 0;
    void Clear() { *this = DirtyRect{}; }
};

// The process-wide tables of this subsystem, held by Machine::gfx.
struct GfxState {
    // Present from OpenGraphics to CloseGraphics; its presence means the system is open.
    std::unique_ptr<DisplayDevice> display;
    std::vector<Archive> imageArchives;  // ImageArchives
    std::vector<BitmapSlot> slots;       // the bitmap slot table; empty for a count of 0

    uint8_t layerCount = 0;    // LayerCount
    uint8_t presentState = 0;  // PresentState
    DirtyRect dirty;           // DirtyRect
    uint8_t surfacesLost = 0;  // SurfacesLost
    uint8_t fullScreenFlag = 0;

    int runningWipe = -1;  // RunningWipe: the destination slot, -1 when none

    int SlotCount() const { return int(slots.size()); }
    // The slot's bitmap, or null for a slot number outside the table or an empty slot.
    Bitmap* SlotBitmap(int slot) {
        return slot >= 0 && slot < SlotCount() ? slots[size_t(slot)].bitmap.get() : nullptr;
    }
};

// The machine's GfxState, which the engine that owns the machine built with it.
inline GfxState& Gfx(Machine& m) {
    return *m.gfx;
}
