// Group 3: graphics. Layers and presentation, blank bitmaps, keys,
// replacement, opacity, fills, copies and wipes.
#include "gfx/gfx_commands.h"

#include "gfx/bitmap_slots.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "gfx/present.h"
#include "gfx/transitions.h"

namespace {

// The cast reads the operand's 16 bits as signed, so 0xFFFF becomes -1 and a rectangle can start
// left of or above a bitmap. Sizes are read with plain NextHalf and stay unsigned.
int16_t Position(Machine& m) {
    return int16_t(m.NextHalf());
}

// Red goes in the low byte, the layout FillRect takes: red 0x12, green 0x34, blue 0x56 give
// 0x563412. The casts to 32 bits come before the shifts, so no channel is cut off.
uint32_t ColorOf(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(blue) << 16 | uint32_t(green) << 8 | red;
}

}  // namespace

// 0x0300: slots 1..count are composited; the whole picture is recomposed.
CommandResult SetLayers(Machine& m) {
    SetLayerCount(m, m.NextByte());
    return kYield;
}

// Any nonzero flag byte is passed on as 1, so the layer code sees just 0 or 1 from here.
CommandResult ShowLayer(Machine& m) {
    uint8_t slot = m.NextByte();
    uint8_t visible = m.NextByte();
    SetLayerVisible(m, slot, visible != 0 ? 1 : 0);
    return kYield;
}

CommandResult GetBitmapSize(Machine& m) {
    uint8_t slot = m.NextByte();
    // Both operands are read before the first store, so the script's read position does not depend
    // on how the stores turn out.
    Operand width = m.NextOperand();
    Operand height = m.NextOperand();
    if (!m.StoreNumber(width, GetSlotLogicalWidth(m, slot))) return m.Fail(ErrorCode::VariableSpec);
    if (!m.StoreNumber(height, GetSlotLogicalHeight(m, slot))) {
        m.ReportError(ErrorCode::VariableSpec);
        return kContinue;
    }
    return kContinue;
}

CommandResult SetViewArea(Machine& m) {
    // Each declarator is evaluated fully before the next, so the four reads follow the script's
    // order. Moved into the argument list of SetViewRect they could run in any order and swap the
    // values.
    uint16_t x = m.NextHalf(), y = m.NextHalf(), w = m.NextHalf(), h = m.NextHalf();
    SetViewRect(m, x, y, w, h);
    return kContinue;
}

CommandResult ResetViewArea(Machine& m) {
    // Reads no operands: it hands an all-zero rectangle to the same setter that SetViewArea uses.
    SetViewRect(m, 0, 0, 0, 0);
    return kContinue;
}

CommandResult CreateBitmap(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t w = m.NextHalf(), h = m.NextHalf();
    // Only the low 16 bits decide: a value of 0x10000 would count as zero here, while CreateImage
    // tests the value uncut.
    bool withMask = uint16_t(m.NextValue()) != 0;
    // A picture the system cannot give leaves the slot without pixels, as
    // it always did; one the game's memory budget refuses stops the game
    // with the error of a bitmap that cannot be created.
    if (!CreateSlotBitmap(m, slot, w, h, withMask) && m.memory.Refused())
        return m.Fail(ErrorCode::BufferMissing);
    return kContinue;
}

CommandResult FreeBitmap(Machine& m) {
    FreeSlotBitmap(m, m.NextByte());
    return kContinue;
}

CommandResult EnableColorKey(Machine& m) {
    // The slot is read in a statement of its own because two reads in one argument list have no
    // fixed order.
    uint8_t slot = m.NextByte();
    SetColorKeyEnabled(m, slot, m.NextByte() != 0 ? 1 : 0);
    return kContinue;
}

// Pixel byte order (blue, green, red), unlike the replacement colours.
CommandResult SetKeyColor(Machine& m) {
    uint8_t slot = m.NextByte(), b0 = m.NextByte(), b1 = m.NextByte(), b2 = m.NextByte();
    SetColorKey(m, slot, b0, b1, b2);
    return kContinue;
}

CommandResult SetPresentPath(Machine& m) {
    SelectPresentPath(m, m.NextByte() != 0);
    return kYield;
}

CommandResult FillBitmap(Machine& m) {
    uint8_t slot = m.NextByte(), r = m.NextByte(), g = m.NextByte(), b = m.NextByte(),
            mask = m.NextByte();
    // The extent is the slot's logical size, asked for at the time of the fill.
    FillSlotRect(m, slot, 0, 0, GetSlotLogicalWidth(m, slot), GetSlotLogicalHeight(m, slot),
                 ColorOf(r, g, b), mask);
    return kContinue;
}

CommandResult FillBitmapRect(Machine& m) {
    uint8_t slot = m.NextByte();
    int16_t x = Position(m), y = Position(m);
    // Unlike the position, a size of 0xFFFF means 65535, not -1.
    uint16_t w = m.NextHalf(), h = m.NextHalf();
    uint8_t r = m.NextByte(), g = m.NextByte(), b = m.NextByte(), mask = m.NextByte();
    FillSlotRect(m, slot, x, y, w, h, ColorOf(r, g, b), mask);
    return kContinue;
}

// The operands that the draw and the copy commands share, so both have one script layout.
struct SlotRect {
    uint8_t dst, src;
    int16_t dx, dy, sx, sy;
    uint16_t w, h;
};

SlotRect ReadSlotRect(Machine& m) {
    SlotRect r{};
    // These statements are the script format: two slot bytes, then six halves, with the
    // destination ahead of the source in both groups. Reordering them would misread existing
    // scripts.
    r.dst = m.NextByte();
    r.src = m.NextByte();
    r.dx = Position(m);
    r.dy = Position(m);
    r.sx = Position(m);
    r.sy = Position(m);
    r.w = m.NextHalf();
    r.h = m.NextHalf();
    return r;
}

CommandResult DrawBitmapRect(Machine& m) {
    SlotRect r = ReadSlotRect(m);
    DrawSlotRect(m, r.dst, r.src, r.dx, r.dy, r.sx, r.sy, r.w, r.h);
    return kContinue;
}

// Takes the same operands as DrawBitmapRect; the slot function called is the sole difference.
CommandResult CopyBitmapRect(Machine& m) {
    SlotRect r = ReadSlotRect(m);
    CopySlotRect(m, r.dst, r.src, r.dx, r.dy, r.sx, r.sy, r.w, r.h);
    return kContinue;
}

CommandResult EnableColorReplace(Machine& m) {
    uint8_t slot = m.NextByte();
    SetReplaceEnabled(m, slot, m.NextByte() != 0 ? 1 : 0);
    return kContinue;
}

// Red, green, blue: stored reversed into pixel byte order.
CommandResult SetReplaceColors(Machine& m) {
    uint8_t slot = m.NextByte();
    uint8_t fr = m.NextByte(), fg = m.NextByte(), fb = m.NextByte();
    uint8_t tr = m.NextByte(), tg = m.NextByte(), tb = m.NextByte();
    // All six bytes are read before either colour is set. Setting the colours does not switch
    // replacement on or off; EnableColorReplace does that.
    SetReplaceFromColor(m, slot, fr, fg, fb);
    SetReplaceToColor(m, slot, tr, tg, tb);
    return kContinue;
}

CommandResult SetBitmapOpacity(Machine& m) {
    uint8_t slot = m.NextByte();
    SetOpacityLevel(m, slot, m.NextValue());
    return kContinue;
}

CommandResult CopyBitmap(Machine& m) {
    uint8_t dst = m.NextByte(), src = m.NextByte();
    // The size comes from the destination, not the source: a 640 by 480 destination asks for 640
    // by 480 pixels even from a source of 320 by 240.
    CopySlotRect(m, dst, src, 0, 0, 0, 0, GetSlotLogicalWidth(m, dst),
                 GetSlotLogicalHeight(m, dst));
    return kContinue;
}

// The task waits in state 7 also when no wipe started: it then waits for the
// running one, if any, and otherwise resumes at its next turn.
CommandResult StartWipe(Machine& m) {
    uint8_t dst = m.NextByte(), src = m.NextByte(), pattern = m.NextByte();
    int16_t x = Position(m), y = Position(m), sx = Position(m), sy = Position(m);
    uint16_t w = m.NextHalf(), h = m.NextHalf();
    // The script gives the pattern third, but the call takes it ahead of the two slots.
    BeginBitmapWipe(m, pattern, dst, src, x, y, sx, sy, w, h);
    m.Current().state = kTransition;
    return kYield;
}

CommandResult StartColorWipe(Machine& m) {
    uint8_t slot = m.NextByte(), pattern = m.NextByte();
    int16_t x = Position(m), y = Position(m);
    uint16_t w = m.NextHalf(), h = m.NextHalf();
    uint8_t r = m.NextByte(), g = m.NextByte(), b = m.NextByte(), mask = m.NextByte();
    // The pattern again moves ahead of the slot, and the colour goes in as separate channels, not
    // packed by ColorOf.
    BeginColorWipe(m, pattern, slot, x, y, w, h, r, g, b, mask);
    // As in StartWipe, the wait is set without asking whether a wipe began.
    m.Current().state = kTransition;
    return kYield;
}

// The command shares its name with the setter it calls; the three arguments select the setter, so
// the call is not recursive.
CommandResult SetWipeSpeed(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t ms = m.NextHalf();
    ::SetWipeSpeed(m, slot, ms);
    return kContinue;
}

CommandResult SetBitmapOrigin(Machine& m) {
    uint8_t slot = m.NextByte();
    int16_t x = Position(m), y = Position(m);
    SetSlotSourceOrigin(m, slot, x, y);
    return kContinue;
}

CommandResult SetLayerViewSize(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t w = m.NextHalf(), h = m.NextHalf();
    SetSlotViewSize(m, slot, w, h);
    return kContinue;
}

// The logical size is what GetBitmapSize stores, what FillBitmap covers and what CopyBitmap takes
// from its destination, so changing it alters the reach of those commands.
CommandResult SetBitmapArea(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t w = m.NextHalf(), h = m.NextHalf();
    SetSlotLogicalSize(m, slot, w, h);
    return kContinue;
}
