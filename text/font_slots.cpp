/*
 * Keeps the font slots that text is drawn with, and a list of the faces the platform offers.
 * Setters only change a slot's description and raise its changed flag; the font itself is made
 * when RealizeFont turns that description into a FontRequest and stores the handle in the slot.
 * DrawBitmapText takes the flag to learn whether it must realise again or may use the stored
 * handle. EnumerateFaces fills the face list, and SelectListedFace copies one entry into a slot
 * through the setters.
 */
#include "text/font_slots.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage_bytes.h"

namespace {

// Index 0 is the default weight; 1-10 are GDI's steps from FW_DONTCARE to FW_HEAVY.
constexpr int kWeightTable[11] = {400, 0, 100, 200, 300, 400, 500, 600, 700, 800, 900};

// A changed slot gets a new font the next time text is drawn with it.
template <typename Change>
void ChangeFont(Machine& m, uint8_t slot, Change change) {
    if (FontSlot* f = GetFontSlot(m, slot)) {
        change(*f);
        // Raised even when the new value equals the old one.
        f->changed = 1;
    }
}

}  // namespace

void CreateFontSlots(Machine& m) {
    // The slots ask for faces of the game's own character set: a Japanese game's
    // text decodes as Shift-JIS from the first glyph on.
    for (auto& slot : Text(m).fontSlots) {
        slot = std::make_unique<FontSlot>();
        slot->charSet = CharsetOfCodepage(m.platform.codepage);
    }
}

void DestroyFontSlots(Machine& m) {
    for (auto& slot : Text(m).fontSlots) slot.reset();
}

FontSlot* GetFontSlot(Machine& m, uint8_t slot) {
    return slot < kFontSlotCount ? Text(m).fontSlots[slot].get() : nullptr;
}

void SetFontBox(Machine& m, uint8_t slot, int width, int height) {
    ChangeFont(m, slot, [&](FontSlot& f) {
        f.boxWidth = width;
        f.boxHeight = height;
    });
}

void SetFontFamily(Machine& m, uint8_t slot, uint8_t family) {
    ChangeFont(m, slot, [&](FontSlot& f) { f.family = family; });
}

void SetFontWeight(Machine& m, uint8_t slot, uint8_t index) {
    // An index above 10 falls back to entry 0, so 11 gives 400, while 7 gives 600.
    ChangeFont(m, slot, [&](FontSlot& f) { f.weight = kWeightTable[index > 10 ? 0 : index]; });
}

void SetFontItalic(Machine& m, uint8_t slot, uint8_t value) {
    ChangeFont(m, slot, [&](FontSlot& f) { f.italic = value; });
}

void SetFontUnderline(Machine& m, uint8_t slot, uint8_t value) {
    ChangeFont(m, slot, [&](FontSlot& f) { f.underline = value; });
}

void SetFontStrikeOut(Machine& m, uint8_t slot, uint8_t value) {
    ChangeFont(m, slot, [&](FontSlot& f) { f.strikeOut = value; });
}

void SetFontFace(Machine& m, uint8_t slot, char* name) {
    FontSlot* f = GetFontSlot(m, slot);
    if (!f || !name) return;
    for (char* p = name; *p; ++p)
        if (*p == '_') *p = ' ';
    // Clearing the whole array first leaves no tail of a longer old name, and the copy below stops
    // one byte short so that a zero always ends the name.
    f->faceName.fill(0);
    size_t n = strnlen(name, f->faceName.size() - 1);
    std::memcpy(f->faceName.data(), name, n);
    f->changed = 1;
}

FontRequest FontRequestOf(const FontSlot& f) {
    // The smaller of the two ratios scales both sides, so the font keeps its proportions and fits
    // the box. A base of 8 x 16 in a box of 16 x 24 gives ratios 2 and 1.5, hence a font of 12 x
    // 24. A base side of 0 counts as ratio 1 and avoids a division by zero.
    double sx = f.baseWidth ? double(f.boxWidth) / f.baseWidth : 1.0;
    double sy = f.baseHeight ? double(f.boxHeight) / f.baseHeight : 1.0;
    double s = sx <= sy ? sx : sy;
    FontRequest r;
    r.faceBytes = std::string(f.faceName.data(), strnlen(f.faceName.data(), f.faceName.size()));
    r.height = int(f.baseHeight * s);
    r.width = int(f.baseWidth * s);
    r.weight = f.weight;
    r.italic = f.italic != 0;
    r.underline = f.underline != 0;
    r.strikeOut = f.strikeOut != 0;
    r.charset = f.charSet;
    r.pitchAndFamily = uint8_t(f.pitch | f.family);
    return r;
}

RealizedFont* RealizeFont(Machine& m, uint8_t slot) {
    FontSlot* f = GetFontSlot(m, slot);
    if (!f) return nullptr;
    // The slot gives up its old font before asking for the new one, so a pointer from an earlier
    // GetFontHandle must not be used after this call.
    f->handle.reset();
    f->handle = m.platform.fonts->Realize(FontRequestOf(*f));
    return f->handle.get();
}

RealizedFont* GetFontHandle(Machine& m, uint8_t slot) {
    FontSlot* f = GetFontSlot(m, slot);
    return f ? f->handle.get() : nullptr;
}

int GetFontBoxHeight(Machine& m, uint8_t slot) {
    FontSlot* f = GetFontSlot(m, slot);
    return f ? f->boxHeight : 0;
}

uint8_t TakeFontChanged(Machine& m, uint8_t slot) {
    FontSlot* f = GetFontSlot(m, slot);
    if (!f) return 0;
    // Reading the flag also clears it: a caller that gets non-zero has to realise the font itself,
    // or the change goes unseen until the next setter.
    uint8_t c = f->changed;
    f->changed = 0;
    return c;
}

void EnumerateFaces(Machine& m) {
    auto& list = Text(m).faceList;
    list.clear();
    for (const FaceInfo& info : m.platform.fonts->EnumerateJapaneseFaces()) {
        // GDI marks the vertical-writing variant of a face with a leading "@"; those stay out of
        // the list.
        if (info.nameBytes.empty() || info.nameBytes[0] == '@') continue;
        FaceEntry e;
        size_t n = std::min(info.nameBytes.size(), e.name.size() - 1);
        std::memcpy(e.name.data(), info.nameBytes.data(), n);
        // The high four bits are the family; the pitch bits are dropped because FontRequestOf adds
        // the slot's own pitch.
        e.family = info.family & 0xF0;
        e.width = uint8_t(info.width);
        e.height = uint8_t(info.height);
        list.push_back(e);
    }
}

void FreeFaceList(Machine& m) {
    Text(m).faceList.clear();
}

uint32_t FaceCount(Machine& m) {
    return uint32_t(Text(m).faceList.size());
}

namespace {
FaceEntry* Face(Machine& m, uint32_t index) {
    auto& list = Text(m).faceList;
    // Only the low 16 bits count, so 0x10002 means entry 2. The returned pointer is good until the
    // list is next filled or cleared.
    index &= 0xFFFF;
    return index < list.size() ? &list[index] : nullptr;
}
}  // namespace

char* GetFaceName(Machine& m, uint32_t index) {
    FaceEntry* e = Face(m, index);
    return e ? e->name.data() : nullptr;
}
uint8_t GetFaceFamily(Machine& m, uint32_t index) {
    FaceEntry* e = Face(m, index);
    return e ? e->family : 0;
}
uint8_t GetFaceWidth(Machine& m, uint32_t index) {
    FaceEntry* e = Face(m, index);
    return e ? e->width : 0;
}
uint8_t GetFaceHeight(Machine& m, uint32_t index) {
    FaceEntry* e = Face(m, index);
    return e ? e->height : 0;
}

// A face beyond the list would leave the slot with a box of 0 x 0 and no
// name; scripts that ask for one more face than exists keep their font instead.
void SelectListedFace(Machine& m, uint8_t slot, uint32_t index) {
    if (!Face(m, index)) return;
    SetFontFamily(m, slot, GetFaceFamily(m, index));
    SetFontFace(m, slot, GetFaceName(m, index));
    SetFontBox(m, slot, GetFaceWidth(m, index), GetFaceHeight(m, index));
    // Realising here makes GetFontHandle give the new face before any text is drawn. The changed
    // flag stays up, so the next DrawBitmapText realises the slot once more.
    RealizeFont(m, slot);
}
