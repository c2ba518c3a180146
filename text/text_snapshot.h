#pragma once
// The text system's snapshot fields: the font slots, the face list, the menus,
// the draw buffer and the input box (see vm/snapshot_visit.h for how a field
// list is written and run).
#include <array>

#include "text/input_box.h"
#include "text/text_state.h"
#include "vm/vm_snapshot.h"

namespace snapshot {

// What the text system's devices held: which font slots had a realised font
// (made again from the slot's fields by the restore).
struct TextDevices {
    std::array<bool, kFontSlotCount> fontRealized{};
};

template <class IO>
void Visit(IO& io, FontSlot& f) {
    io.Num(f.boxWidth);
    io.Num(f.boxHeight);
    io.Num(f.baseWidth);
    io.Num(f.baseHeight);
    io.Num(f.charSet);
    io.Num(f.outPrecision);
    io.Num(f.clipPrecision);
    io.Num(f.quality);
    io.Num(f.family);
    io.Num(f.pitch);
    io.Num(f.weight);
    io.Num(f.italic);
    io.Num(f.underline);
    io.Num(f.strikeOut);
    io.Num(f.escapement);
    io.Num(f.orientation);
    io.Raw(f.faceName.data(), f.faceName.size());
    io.Num(f.changed);
}

template <class IO>
void Visit(IO& io, HotspotItem& i) {
    io.Num(i.sourceSlot);
    io.Num(i.x);
    io.Num(i.y);
    io.Num(i.plainX);
    io.Num(i.plainY);
    io.Num(i.markedX);
    io.Num(i.markedY);
    io.Num(i.plainHoverX);
    io.Num(i.plainHoverY);
    io.Num(i.markedHoverX);
    io.Num(i.markedHoverY);
    io.Num(i.width);
    io.Num(i.height);
}

template <class IO>
void Visit(IO& io, HotspotMenu& h) {
    io.Num(h.definedMask);
    io.Num(h.current);
    io.Num(h.toggleMask);
    io.Num(h.resultVariable);
    io.Num(h.toggleVariable);
    io.Num(h.flags);
    io.Num(h.displaySlot);
    for (HotspotItem& i : h.items) Visit(io, i);
}

template <class IO>
void Visit(IO& io, ChoiceMenu& c) {
    io.Num(c.displaySlot);
    io.Num(c.fontSlot);
    io.Num(c.definedMask);
    io.Num(c.current);
    io.Num(c.resultVariable);
    io.Nums(c.textColors);
    io.Nums(c.backColors);
    io.Nums(c.shadowColors);
    io.Num(c.maxRight);
    io.Num(c.maxBottom);
    for (ChoiceItem& i : c.items) {
        io.Num(i.x);
        io.Num(i.y);
        io.Num(i.right);
        io.Num(i.bottom);
        io.Raw(i.text.data(), i.text.size());
    }
}

template <class IO>
void Visit(IO& io, InputBox& b, uint32_t now) {
    io.Num(b.pendingCode);
    io.Num(b.caret);
    io.Num(b.shownCaret);
    io.Raw(b.text.data(), b.text.size());
    io.Check(b.text.back() == 0, "an input line without its end");
    io.Check(b.caret >= 0 && b.caret <= kInputBoxLimit, "an input caret outside its line");
    io.Num(b.x);
    io.Num(b.y);
    io.Num(b.maxLength);
    io.Check(b.maxLength <= kInputBoxLimit, "an input line longer than its limit");
    Time(io, b.blinkTime, now);
    io.Flag(b.caretVisible);
    io.Num(b.caretOffset);
    io.Num(b.boxHeight);
    io.Num(b.boxWidth);
    io.Flag(b.active);
    io.Flag(b.redraw);
    io.Num(b.fontSlot);
    io.Num(b.changedLeft);
    io.Num(b.changedTop);
    io.Num(b.changedRight);
    io.Num(b.changedBottom);
}

// The section TEXT.
template <class IO>
void Visit(IO& io, TextState& t, TextDevices& devices, uint32_t now) {
    for (size_t i = 0; i < t.fontSlots.size(); ++i) {
        std::unique_ptr<FontSlot>& f = t.fontSlots[i];
        bool present = f != nullptr;
        io.Flag(present);
        if constexpr (!IO::kReading) devices.fontRealized[i] = f && f->handle;
        io.Flag(devices.fontRealized[i]);
        Owned(io, f, present, [&](FontSlot& slot) { Visit(io, slot); });
    }
    io.Whole(t.faceList, [&] {
        Count(io, t.faceList, 65536, "a face list longer than any system has");
        for (FaceEntry& f : t.faceList) {
            io.Raw(f.name.data(), f.name.size());
            io.Num(f.family);
            io.Num(f.width);
            io.Num(f.height);
        }
    });
    io.Whole(t.hotspots, [&] {
        for (HotspotMenu& h : t.hotspots) Visit(io, h);
    });
    io.Whole(t.choices, [&] {
        for (ChoiceMenu& c : t.choices) Visit(io, c);
    });
    io.Num(t.skipMode);
    io.Raw(t.drawBuffer.data(), t.drawBuffer.size());
    bool box = t.inputBox != nullptr;
    io.Flag(box);
    Owned(io, t.inputBox, box, [&](InputBox& b) { Visit(io, b, now); });
    io.Num(t.inputBoxSlot);
    io.Raw(t.inputResult.data(), t.inputResult.size());
}

}  // namespace snapshot

// After a restore moved the text state in: the realised fonts are made again
// and the input box is opened again (text entry, the composition window).
void RestoreTextDevices(Machine& m, const snapshot::TextDevices& devices);
