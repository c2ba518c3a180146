// Group 2: messages, pens, colours, fonts, the cursor click wait and the
// text input box.
#include <cstring>
#include <string>

#include "gfx/gfx_state.h"
#include "platform/codepage_bytes.h"
#include "text/font_slots.h"
#include "text/input_box.h"
#include "text/message.h"
#include "text/text_commands.h"

namespace {

uint32_t PackColor(uint8_t c0, uint8_t c1, uint8_t c2) {
    return uint32_t(c0) | uint32_t(c1) << 8 | uint32_t(c2) << 16;
}

// The settings of a slot's bitmap; null for an empty or missing slot.
Bitmap* Settings(Machine& m, uint8_t slot) {
    return Gfx(m).SlotBitmap(slot);
}

}  // namespace

// 0x0200 ShowText: the text is inline when its first byte is 0x20-0xEA,
// otherwise one operand (variable operands start with their small index).
CommandResult ShowText(Machine& m) {
    uint8_t slot = m.NextByte();
    uint8_t font = m.NextByte();
    std::string text;
    if (m.operandPointer && m.operandPointer < m.operandEnd && *m.operandPointer >= 0x20 &&
        *m.operandPointer <= 0xEA) {
        std::string_view s = m.NextInlineString();
        text.assign(s);
    } else {
        Operand op = m.NextOperand();
        switch (KindOf(op)) {
            case kGlobal:
            case kTaskVar:
                if (!m.NumberVariable(op)) return m.Fail(ErrorCode::Parameter);
                text = DecimalText(m.ReadValue(op));
                break;
            case kStringVar:
                if (StringVariable* s = m.StringVar(op)) {
                    text.assign(s->View());
                    break;
                }
                return m.Fail(ErrorCode::Parameter);
            default:
                return m.Fail(ErrorCode::Parameter);
        }
    }
    if (m.operandOverrun) return kContinue;
    bool revealing = ShowMessage(m, slot, font, text);
    return revealing ? kYield : kContinue;
}

// 0x0201 SetMessagePen
CommandResult SetMessagePen(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t x = m.NextHalf(), y = m.NextHalf();
    MessageRecord& r = CurrentMessage(m);
    r.penX = x;
    r.penY = y;
    SetTextCursor(m, slot, x, y);
    return kContinue;
}

// 0x0202 MoveMessagePen: relative to the bitmap's cursor, not to the old pen.
CommandResult MoveMessagePen(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t dx = m.NextHalf(), dy = m.NextHalf();
    MessageRecord& r = CurrentMessage(m);
    r.penX = uint16_t(GetTextCursorX(m, slot) + dx);
    r.penY = uint16_t(GetTextCursorY(m, slot) + dy);
    SetTextCursor(m, slot, r.penX, r.penY);
    return kContinue;
}

// 0x0203 StartNewLine
CommandResult StartNewLine(Machine& m) {
    NewMessageLine(m, m.NextByte());
    return kContinue;
}

namespace {
CommandResult SetColor(Machine& m, uint32_t Bitmap::*field) {
    uint8_t slot = m.NextByte();
    uint8_t c0 = m.NextByte(), c1 = m.NextByte(), c2 = m.NextByte();
    if (Bitmap* b = Settings(m, slot)) b->*field = PackColor(c0, c1, c2);
    return kContinue;
}
}  // namespace

// 0x0204 SetMessageTextColor: c0 lands in pixel byte 0 (blue).
CommandResult SetMessageTextColor(Machine& m) {
    return SetColor(m, &Bitmap::textColor);
}
// 0x0205 SetMessageBackColor
CommandResult SetMessageBackColor(Machine& m) {
    return SetColor(m, &Bitmap::backColor);
}
// 0x0206 SetMessageShadowColor
CommandResult SetMessageShadowColor(Machine& m) {
    return SetColor(m, &Bitmap::shadowColor);
}

// 0x0207 SetMessageTextStyle
CommandResult SetMessageTextStyle(Machine& m) {
    uint8_t slot = m.NextByte();
    uint8_t style = m.NextByte();
    if (Bitmap* b = Settings(m, slot)) b->textStyle = style & 3;
    return kContinue;
}

// 0x0208 SetFontAttributes: a zero leaves its attribute as it is, so the
// weight is given one higher than its table index.
CommandResult SetFontAttributes(Machine& m) {
    uint8_t font = m.NextByte();
    uint8_t width = m.NextByte(), height = m.NextByte(), weight = m.NextByte();
    uint8_t italic = m.NextByte(), underline = m.NextByte(), strikeOut = m.NextByte();
    if (width && height) SetFontBox(m, font, width, height);
    if (weight) SetFontWeight(m, font, uint8_t(weight - 1));
    if (italic) SetFontItalic(m, font, italic == 1 ? 1 : 0);
    if (underline) SetFontUnderline(m, font, underline == 1 ? 1 : 0);
    if (strikeOut) SetFontStrikeOut(m, font, strikeOut == 1 ? 1 : 0);
    return kContinue;
}

// 0x0209 SetRevealSpeed
CommandResult SetRevealSpeed(Machine& m) {
    CurrentMessage(m).revealSpeed = m.NextValue();
    return kContinue;
}

// 0x020A SetClickCompletes: also clears CompleteNow.
CommandResult SetClickCompletes(Machine& m) {
    CurrentMessage(m).revealFlags = m.NextValue() != 0 ? kClickCompletes : 0;
    return kContinue;
}

// 0x020B StartCursorClickWait
CommandResult StartCursorClickWait(Machine& m) {
    uint8_t windowSlot = m.NextByte(), fontSlot = m.NextByte(), backingSlot = m.NextByte();
    uint16_t backingX = m.NextHalf(), backingY = m.NextHalf();
    const uint8_t* p = m.operandPointer;
    const uint8_t* end = m.operandEnd;
    if (!p || p >= end || *p < 0x20 || *p == 0xFF) return m.Fail(ErrorCode::VariableSpec);
    MessageRecord& r = CurrentMessage(m);
    uint32_t bytes = 0;
    for (auto& cell : r.cursorGlyphs) {
        cell.fill(0);
        if (p + bytes >= end) {
            m.operandOverrun = true;
            break;
        }
        uint8_t b = p[bytes];
        cell[0] = char(b);
        ++bytes;
        if (IsLeadByte(b, m.platform.codepage)) {
            if (p + bytes >= end) {
                m.operandOverrun = true;
                break;
            }
            cell[1] = char(p[bytes]);
            ++bytes;
        }
    }
    m.operandPointer = p + bytes;
    if (m.operandOverrun) return kContinue;
    r.windowSlot = windowSlot;
    r.fontSlot = fontSlot;
    r.backingSlot = backingSlot;
    r.backingX = backingX;
    r.backingY = backingY;
    TaskRecord& task = m.Current();
    task.state = kCursorClickWait;
    task.waitTime = 0;
    task.waitCount = 0;
    r.revealFlags &= kClickCompletes;
    r.markX = GetTextCursorX(m, windowSlot);
    r.markY = GetTextCursorY(m, windowSlot);
    DrawMessageText(m, windowSlot, fontSlot, std::string_view(r.cursorGlyphs[0].data()));
    r.markWidth = uint16_t(GetTextCursorX(m, windowSlot) - r.markX);
    r.markHeight = uint16_t(GetFontBoxHeight(m, fontSlot));
    return kYield;
}

// 0x020C SetSkipMode
CommandResult SetSkipMode(Machine& m) {
    Text(m).skipMode = m.NextValue() != 0 ? 1 : 0;
    return kContinue;
}

// 0x020D SetTaskRevealSpeed
CommandResult SetTaskRevealSpeed(Machine& m) {
    int32_t task = m.NextValue();
    int32_t speed = m.NextValue();
    if (task < 0 || task >= kTaskCount || speed < 0 || speed > 255)
        return m.Fail(ErrorCode::Parameter);
    m.tasks[size_t(task)].message.revealSpeed = speed;
    return kContinue;
}

// 0x020E SetFontFaceFromString: the variable's "_" become spaces too.
CommandResult SetFontFaceFromString(Machine& m) {
    uint8_t font = m.NextByte();
    StringVariable* s = m.StringVar(m.NextOperand());
    if (!s) return m.Fail(ErrorCode::VariableSpec);
    SetFontFace(m, font, s->text.data());
    return kContinue;
}

// 0x020F SetShadowOffset
CommandResult SetShadowOffset(Machine& m) {
    uint8_t slot = m.NextByte();
    int16_t dx = int16_t(m.NextHalf()), dy = int16_t(m.NextHalf());
    if (Bitmap* b = Settings(m, slot)) {
        b->shadowDx = dx;
        b->shadowDy = dy;
    }
    return kContinue;
}

// 0x0210 HomeMessageCursor: the pen stays where it was.
CommandResult HomeMessageCursor(Machine& m) {
    HomeTextCursor(m, m.NextByte());
    return kContinue;
}

// 0x0213 SetMessageLineStep
CommandResult SetMessageLineStep(Machine& m) {
    uint8_t slot = m.NextByte();
    SetLineStep(m, slot, m.NextHalf());
    return kContinue;
}

// 0x0218 SetGlyphTint: given in the reverse order of the colour commands.
CommandResult SetGlyphTint(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t t2 = m.NextHalf(), t1 = m.NextHalf(), t0 = m.NextHalf();
    if (Bitmap* b = Settings(m, slot)) b->glyphTint = {t0, t1, t2};
    return kContinue;
}

// 0x0219 EnableGlyphTint
CommandResult EnableGlyphTint(Machine& m) {
    uint8_t slot = m.NextByte();
    uint8_t on = m.NextValue() != 0 ? 1 : 0;
    if (Bitmap* b = Settings(m, slot)) b->glyphFlag = on;
    return kContinue;
}

// 0x0220 GetFaceCount
CommandResult GetFaceCount(Machine& m) {
    Operand var = m.NextOperand();
    if (!m.StoreNumber(var, int32_t(FaceCount(m) & 0xFFFF))) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0221 CopyFaceName: a face beyond the list gives an empty name.
CommandResult CopyFaceName(Machine& m) {
    uint32_t index = uint32_t(m.NextValue());
    StringVariable* s = m.StringVar(m.NextOperand());
    if (!s) return m.Fail(ErrorCode::VariableSpec);
    const char* name = GetFaceName(m, index);
    s->Set(name ? std::string_view(name, strnlen(name, 64)) : std::string_view{});
    return kContinue;
}

// 0x0222 UseListedFace
CommandResult UseListedFace(Machine& m) {
    uint8_t font = m.NextByte();
    uint32_t index = uint32_t(m.NextValue());
    SelectListedFace(m, font, index);
    return kContinue;
}

// 0x0223 CreateFontNow
CommandResult CreateFontNow(Machine& m) {
    RealizeFont(m, m.NextByte());
    return kContinue;
}

// 0x0230 RequestTextInput: the task waits even when the box could not open.
CommandResult RequestTextInput(Machine& m) {
    uint8_t slot = m.NextByte(), font = m.NextByte();
    uint16_t x = m.NextHalf(), y = m.NextHalf();
    Operand var = m.NextOperand();
    uint16_t maxLength = m.NextHalf();
    StringVariable* s = m.StringVar(var);
    if (!s) return m.Fail(ErrorCode::VariableSpec);
    CurrentMessage(m).inputVariable = uint8_t(VariableIndex(var));
    CurrentMessage(m).inputCommandOffset = m.commandOffset;
    OpenInputBox(m, slot, font, x, y, maxLength, s->View());
    m.Current().state = kInputBoxWait;
    return kYield;
}

// 0x0231 FinishTextInput
CommandResult FinishTextInput(Machine& m) {
    CloseInputBox(m);
    return kContinue;
}
