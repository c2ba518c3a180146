/*
 * Keeps the table of picture slots: it builds and tears down the table, puts bitmaps into slots,
 * and runs geometry, drawing and setting changes on them. CreateSlotTables has to size the table
 * first, since the later operations test slot numbers against it. Loading, creating and freeing go
 * through ReplaceSlotBitmap, which ends any wipe on the old bitmap and brings the memory total up
 * to date. Rectangle operations pass the pixel work to the blit functions and report a dirty
 * rectangle, while geometry and setting changes mark the whole layer.
 */
#include "gfx/bitmap_slots.h"

#include <algorithm>
#include <new>

#include "gfx/blit.h"
#include "gfx/present.h"
#include "gfx/transitions.h"

namespace {

// A slot's layer is composed again after any change to how its bitmap draws.
template <typename Change>
void ChangeBitmap(Machine& m, uint8_t slot, Change change) {
    // The settings live in the bitmap, not the slot: without a bitmap the change is dropped, and a
    // new bitmap starts from the defaults again.
    if (Bitmap* b = Gfx(m).SlotBitmap(slot)) {
        change(*b);
        MarkLayerChanged(m, slot);
    }
}

}  // namespace

void CreateSlotTables(GfxState& g, uint8_t imageArchiveCount, uint8_t bitmapSlotCount) {
    // A count of 0 still makes one archive, so archive index 0 exists after this call.
    g.imageArchives = std::vector<Archive>(imageArchiveCount == 0 ? 1 : imageArchiveCount);
    g.slots = std::vector<BitmapSlot>(bitmapSlotCount);
    if (!g.slots.empty()) g.slots[0].visible = 1;
}

void DestroySlotTables(GfxState& g) {
    // Reset before the slots go, because a wipe's wipeSource is a raw pointer to a bitmap that the
    // table owns.
    g.runningWipe = -1;
    for (Archive& a : g.imageArchives) a.Close();
    g.imageArchives.clear();
    g.slots.clear();
}

uint64_t BitmapBytes(const Bitmap& b) {
    return b.pixels.size() + b.mask.size() + b.bytes.size();
}

void RecordBitmapMemory(Machine& m) {
    // Summed afresh over all slots rather than adjusted, so repeated calls cannot drift; without
    // graphics state it records 0.
    uint64_t held = 0;
    if (m.gfx)
        for (const BitmapSlot& s : m.gfx->slots)
            if (s.bitmap) held += BitmapBytes(*s.bitmap);
    m.memory.Record(MemoryUse::Bitmaps, held);
}

void ReplaceSlotBitmap(Machine& m, uint8_t slot, std::unique_ptr<Bitmap> bitmap) {
    GfxState& g = Gfx(m);
    // For a bad slot number the bitmap passed in is destroyed with the parameter.
    if (slot >= g.SlotCount()) return;
    BitmapSlot& s = g.slots[slot];
    if (s.bitmap) StopWipeTouching(m, *s.bitmap);
    s.bitmap = std::move(bitmap);
    RecordBitmapMemory(m);
}

std::unique_ptr<Bitmap> LoadBitmapFromArchive(Archive& archive, uint16_t entry,
                                              MemoryBudget* budget) {
    if (!archive.IsOpen() || archive.EntrySize(entry) <= 0) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    // Set before loading so the limit is in place while the entry is read; below, only a load that
    // went over it is recorded as a refusal.
    if (budget) bitmap->allowance = budget->Available();
    if (!archive.LoadEntryInto(entry, *bitmap)) {
        if (budget && bitmap->overAllowance) budget->Refuse(bitmap->wanted);
        return nullptr;
    }
    return bitmap;
}

bool LoadSlotBitmap(Machine& m, uint8_t slot, uint8_t archive, uint16_t entry) {
    GfxState& g = Gfx(m);
    if (slot >= g.SlotCount() || archive >= g.imageArchives.size()) return false;
    // The old picture is freed and its bytes taken off the record before the budget is asked, so
    // both are never held at once. A failed load therefore leaves the slot empty.
    ReplaceSlotBitmap(m, slot, nullptr);
    auto bitmap = LoadBitmapFromArchive(g.imageArchives[archive], entry, &m.memory);
    if (!bitmap) return false;
    BitmapSlot& s = g.slots[slot];
    s.dstX = s.dstY = s.srcX = s.srcY = 0;
    s.viewWidth = s.logicalWidth = bitmap->width;
    s.viewHeight = s.logicalHeight = bitmap->height;
    s.bitmap = std::move(bitmap);
    RecordBitmapMemory(m);
    MarkLayerChanged(m, slot);
    return true;
}

bool CreateSlotBitmap(Machine& m, uint8_t slot, uint16_t width, uint16_t height, bool withMask) {
    GfxState& g = Gfx(m);
    if (slot >= g.SlotCount()) return false;
    // The slot gets a bitmap without pixels first, so every failure below leaves that behind,
    // where a failed load leaves null. The budget is asked for 3 bytes per pixel, or 4 with a
    // mask: 640 by 480 with a mask needs 1,228,800.
    ReplaceSlotBitmap(m, slot, std::make_unique<Bitmap>());
    BitmapSlot& s = g.slots[slot];
    // As a picture the system could not give: the slot holds one without pixels.
    if (!m.memory.Allows(uint64_t(width) * height * (withMask ? 4 : 3))) return false;
    bool made = false;
    try {
        made = s.bitmap->CreateBlank(width, height, withMask);
    } catch (const std::bad_alloc&) {
        // Drops whatever planes were already allocated when memory ran out.
        s.bitmap = std::make_unique<Bitmap>();
    }
    RecordBitmapMemory(m);
    if (!made) return false;
    // Unlike a load, this keeps the slot's destination and source origins.
    s.viewWidth = s.logicalWidth = width;
    s.viewHeight = s.logicalHeight = height;
    MarkLayerChanged(m, slot);
    return true;
}

void FreeSlotBitmap(Machine& m, uint8_t slot) {
    ReplaceSlotBitmap(m, slot, nullptr);
}

bool SetSlotViewSize(Machine& m, uint8_t slot, uint16_t width, uint16_t height) {
    GfxState& g = Gfx(m);
    if (slot >= g.SlotCount()) return false;
    // Without a display both limits are 0, so the view shrinks to nothing.
    uint16_t dw = g.display ? g.display->width : 0;
    uint16_t dh = g.display ? g.display->height : 0;
    g.slots[slot].viewWidth = std::min(width, dw);
    g.slots[slot].viewHeight = std::min(height, dh);
    MarkLayerChanged(m, slot);
    return true;
}

bool SetSlotSourceOrigin(Machine& m, uint8_t slot, int16_t x, int16_t y) {
    GfxState& g = Gfx(m);
    Bitmap* b = g.SlotBitmap(slot);
    if (!b || x >= int(b->width) || y >= int(b->height)) return false;
    g.slots[slot].srcX = x;
    g.slots[slot].srcY = y;
    MarkLayerChanged(m, slot);
    return true;
}

bool SetSlotLogicalSize(Machine& m, uint8_t slot, uint16_t width, uint16_t height) {
    GfxState& g = Gfx(m);
    Bitmap* b = g.SlotBitmap(slot);
    if (!b) return false;
    // The original compared with the size read as signed 16-bit; sizes above
    // 32767 are beyond kMaxBitmapSide, so the unsigned comparison is the same.
    g.slots[slot].logicalWidth = std::min(width, b->width);
    g.slots[slot].logicalHeight = std::min(height, b->height);
    MarkLayerChanged(m, slot);
    return true;
}

uint16_t GetSlotLogicalWidth(Machine& m, uint8_t slot) {
    GfxState& g = Gfx(m);
    // The slot's stored size outlives a freed bitmap, hence the test.
    return g.SlotBitmap(slot) ? g.slots[slot].logicalWidth : 0;
}

uint16_t GetSlotLogicalHeight(Machine& m, uint8_t slot) {
    GfxState& g = Gfx(m);
    return g.SlotBitmap(slot) ? g.slots[slot].logicalHeight : 0;
}

bool FillSlotRect(Machine& m, uint8_t slot, int16_t x, int16_t y, uint16_t width, uint16_t height,
                  uint32_t color, uint8_t maskValue) {
    Bitmap* b = Gfx(m).SlotBitmap(slot);
    if (!b || !FillRect(*b, x, y, width, height, color, maskValue)) return false;
    // A size of 0 fills to the bitmap's edge; report what was filled.
    int w = width == 0 ? b->width : width;
    // Not clipped here: at x 10 with width 0 in a 100-wide bitmap, 100 columns are reported though
    // FillRect writes 90.
    int h = height == 0 ? b->height : height;
    AddDirtyRect(m, slot, x, y, w, h);
    return true;
}

bool CopySlotRect(Machine& m, uint8_t dstSlot, uint8_t srcSlot, int16_t dstX, int16_t dstY,
                  int16_t srcX, int16_t srcY, uint16_t width, uint16_t height) {
    GfxState& g = Gfx(m);
    Bitmap* d = g.SlotBitmap(dstSlot);
    Bitmap* s = g.SlotBitmap(srcSlot);
    if (!d || !s || !CopyRectRaw(*d, *s, dstX, dstY, srcX, srcY, width, height)) return false;
    AddDirtyRect(m, dstSlot, dstX, dstY, width, height);
    return true;
}

bool DrawSlotRect(Machine& m, uint8_t dstSlot, uint8_t srcSlot, int16_t dstX, int16_t dstY,
                  int16_t srcX, int16_t srcY, uint16_t width, uint16_t height) {
    GfxState& g = Gfx(m);
    Bitmap* d = g.SlotBitmap(dstSlot);
    Bitmap* s = g.SlotBitmap(srcSlot);
    if (!d || !s) return false;
    // Reported whatever the draw does; DrawRect also returns true when clipping leaves nothing to
    // draw.
    AddDirtyRect(m, dstSlot, dstX, dstY, width, height);
    return DrawRect(*d, *s, dstX, dstY, srcX, srcY, width, height);
}

void SetColorKey(Machine& m, uint8_t slot, uint8_t byte0, uint8_t byte1, uint8_t byte2) {
    // Stored in the order given and compared with the blue, green and red pixel bytes, whereas the
    // replace setters take red first.
    ChangeBitmap(m, slot, [&](Bitmap& b) { b.keyColor = {byte0, byte1, byte2}; });
}

void SetColorKeyEnabled(Machine& m, uint8_t slot, uint8_t on) {
    ChangeBitmap(m, slot, [&](Bitmap& b) { b.keyEnabled = on; });
}

void SetReplaceEnabled(Machine& m, uint8_t slot, uint8_t on) {
    ChangeBitmap(m, slot, [&](Bitmap& b) { b.replaceEnabled = on; });
}

void SetReplaceFromColor(Machine& m, uint8_t slot, uint8_t red, uint8_t green, uint8_t blue) {
    // Reversed into pixel order: red 255, green 128, blue 0 is stored as 0, 128, 255.
    ChangeBitmap(m, slot, [&](Bitmap& b) { b.replaceFrom = {blue, green, red}; });
}

void SetReplaceToColor(Machine& m, uint8_t slot, uint8_t red, uint8_t green, uint8_t blue) {
    ChangeBitmap(m, slot, [&](Bitmap& b) { b.replaceTo = {blue, green, red}; });
}

// A negative level turns opacity off, while 0 counts as on. With a mask and neither key nor
// replacement, the low 8 bits cap each mask byte: 300 caps at 44, and 0 draws nothing. Without a
// mask the level has no effect on DrawRect.
void SetOpacityLevel(Machine& m, uint8_t slot, int32_t level) {
    ChangeBitmap(m, slot, [&](Bitmap& b) { b.opacityLevel = level; });
}
