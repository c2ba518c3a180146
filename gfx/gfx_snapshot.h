#pragma once
// The graphics' snapshot fields: the display, the image archives, the bitmap
// slots with their bitmaps and the picture's bookkeeping (see
// vm/snapshot_visit.h for how a field list is written and run).
#include <vector>

#include "gfx/gfx_state.h"
#include "vm/vm_snapshot.h"

namespace snapshot {

template <class IO>
void Visit(IO& io, Bitmap& b, uint32_t now) {
    io.Bytes(b.bytes, kByteLimit);
    io.Num(b.width);
    io.Num(b.height);
    io.Check(b.width <= kMaxBitmapSide && b.height <= kMaxBitmapSide &&
                 uint64_t(b.width) * b.height <= kMaxBitmapPixels,
             "a bitmap larger than any picture");
    io.Num(b.pixelCount);
    io.Num(b.stride);
    const uint64_t pixels = uint64_t(b.width) * b.height;
    io.Packed(b.pixels, kByteLimit);
    io.Packed(b.mask, kByteLimit);
    if (!b.pixels.empty()) {
        io.Check(b.pixelCount == pixels && b.stride == int(b.width) * 3 &&
                     b.pixels.size() == size_t(b.stride) * b.height,
                 "a bitmap whose pixels do not fit its size");
        io.Check(b.mask.empty() || b.mask.size() == pixels, "a mask that does not fit its bitmap");
    } else {
        io.Check(b.mask.empty(), "a mask without pixels");
    }
    Time(io, b.wipeTimer, now);
    io.Num(b.wipeKind);
    io.Num(b.wipeStep);
    io.Nums(b.glyphTint);
    io.Num(b.glyphFlag);
    io.Num(b.keyEnabled);
    io.Nums(b.keyColor);
    io.Num(b.replaceEnabled);
    io.Nums(b.replaceFrom);
    io.Nums(b.replaceTo);
    io.Num(b.opacityLevel);
    io.Num(b.smoothText);
    io.Num(b.wipeSpeed);
    io.Num(b.textStyle);
    io.Num(b.textColor);
    io.Num(b.backColor);
    io.Num(b.shadowColor);
    io.Num(b.shadowDx);
    io.Num(b.shadowDy);
    io.Num(b.marginX);
    io.Num(b.marginY);
    io.Num(b.cursorX);
    io.Num(b.cursorY);
    io.Num(b.lineStep);
    io.Nums(b.wipeRect);
    io.Nums(b.wipeColor);
    io.Num(b.wipeMaskValue);
}

template <class IO>
void Visit(IO& io, SlotPlacement& p) {
    io.Num(p.visible);
    io.Num(p.dstX);
    io.Num(p.dstY);
    io.Num(p.viewWidth);
    io.Num(p.viewHeight);
    io.Num(p.srcX);
    io.Num(p.srcY);
    io.Num(p.logicalWidth);
    io.Num(p.logicalHeight);
}

// The display's mode and size are the running device's: the restore opens
// the display with the snapshot's before the rest is moved in.
template <class IO>
void Visit(IO& io, DisplayDevice& d) {
    io.Flag(d.usable);
    io.Num(d.mode, kApart);
    io.Check(d.mode >= -1 && d.mode <= 1, "a display in no known mode");
    io.Num(d.width, kApart);
    io.Num(d.height, kApart);
    io.Num(d.view.x);
    io.Num(d.view.y);
    io.Num(d.view.width);
    io.Num(d.view.height);
    io.Flag(d.offscreenPath);
    io.Num(d.windowX);
    io.Num(d.windowY);
}

// The section GFX after the system's own fields.
template <class IO>
void Visit(IO& io, GfxState& g, uint32_t now) {
    // A closed system has no display; its fields are written as a new one's.
    DisplayDevice closed;
    if constexpr (IO::kReading)
        if (!g.display) g.display = std::make_unique<DisplayDevice>();
    Visit(io, g.display ? *g.display : closed);
    Count(io, g.imageArchives, 255, "more image archives than a script can make");
    for (Archive& a : g.imageArchives) ArchiveName(io, a, kNameLimit);
    const uint32_t slots = Count(io, g.slots, 255, "more bitmap slots than a script can make");
    // The wipe's source is a pointer between slots: stored as the slot number.
    std::vector<int16_t> wipeSources(slots, -1);
    for (size_t i = 0; i < slots; ++i) {
        BitmapSlot& slot = g.slots[i];
        Visit(io, static_cast<SlotPlacement&>(slot));
        if constexpr (!IO::kReading)
            if (slot.bitmap && slot.bitmap->wipeSource)
                for (size_t j = 0; j < slots; ++j)
                    if (g.slots[j].bitmap.get() == slot.bitmap->wipeSource)
                        wipeSources[i] = int16_t(j);
        io.Num(wipeSources[i]);
        io.Check(wipeSources[i] >= -1 && wipeSources[i] < int(slots),
                 "a wipe from a slot beyond the table");
        bool present = slot.bitmap != nullptr;
        io.Flag(present);
        Owned(io, slot.bitmap, present, [&](Bitmap& b) { Visit(io, b, now); });
    }
    if constexpr (IO::kReading)
        for (size_t i = 0; i < slots && io.Ok(); ++i)
            if (Bitmap* b = g.slots[i].bitmap.get())
                b->wipeSource = wipeSources[i] >= 0 ? g.SlotBitmap(wipeSources[i]) : nullptr;
    io.Num(g.layerCount);
    io.Check(slots == 0 ? g.layerCount == 0 : g.layerCount < slots,
             "more layers than bitmap slots");
    io.Num(g.presentState);
    io.Check(g.presentState <= kPresentDirty, "a present state of no known kind");
    io.Num(g.dirty.left);
    io.Num(g.dirty.top);
    io.Num(g.dirty.right);
    io.Num(g.dirty.bottom);
    io.Num(g.surfacesLost);
    io.Num(g.fullScreenFlag);
    io.Num(g.runningWipe);
    io.Check(g.runningWipe >= -1 && g.runningWipe < int(slots),
             "a wipe into a slot beyond the table");
}

}  // namespace snapshot

// After a restore: the screen shows the composed picture, as it did when the
// snapshot was taken; what changed since then is still waiting in the dirty
// state.
void ShowRestoredPicture(Machine& m);
