/*
 * Runs a one-line text editor that is painted straight into a slot's bitmap, with one box at a
 * time held in the text state. Window messages are reduced to a single pending code, and a later
 * step repaints the line, blinks the caret and then acts on that code. Each change widens a
 * rectangle that the step hands on as a dirty area. When Return or Tab ends the input, the text is
 * copied to the shared result buffer and the box is freed. A waiting task takes the missing box as
 * its signal to store that result in its string variable and run on.
 */
#include "text/input_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/gfx_state.h"
#include "gfx/present.h"
#include "platform/codepage_bytes.h"
#include "platform/win32_ids.h"
#include "text/font_slots.h"

namespace {

// The caret is inverted once per interval, so a full on-and-off cycle takes 1000 ms.
constexpr uint32_t kBlinkMs = 500;
constexpr int kCaretWidth = 4;

InputBox* OpenBox(Machine& m) {
    InputBox* box = Text(m).inputBox.get();
    return box && box->active ? box : nullptr;
}

int Length(const InputBox& b) {
    return int(strnlen(b.text.data(), b.text.size()));
}

// The slot's font now; a slot that was never realised measures and draws with
// a plain default font, as the window's device context did.
RealizedFont* BoxFont(Machine& m, const InputBox& b) {
    if (RealizedFont* f = GetFontHandle(m, b.fontSlot)) return f;
    // The default font is kept in the text state, so measuring and drawing share it and it is not
    // realised again on each step.
    TextState& t = Text(m);
    if (!t.defaultInputFont) {
        FontRequest r;
        r.height = 16;
        if (const FontSlot* slot = GetFontSlot(m, b.fontSlot)) r.charset = slot->charSet;
        t.defaultInputFont = m.platform.fonts->Realize(r);
    }
    return t.defaultInputFont.get();
}

int Extent(Machine& m, const InputBox& b, std::string_view bytes) {
    RealizedFont* f = BoxFont(m, b);
    // Without any font a byte counts as 8 pixels, so ten bytes measure 80 and the box still gets a
    // usable width.
    return f ? f->TextExtent(std::string(bytes)) : int(bytes.size()) * 8;
}

int CellHeight(Machine& m, const InputBox& b) {
    RealizedFont* f = BoxFont(m, b);
    return f ? f->Metrics().height : 16;
}

// Looked up afresh for each use; if the slot has no pixels, drawing is skipped while the editing
// goes on.
Bitmap* BoxBitmap(Machine& m) {
    Bitmap* bm = Gfx(m).SlotBitmap(Text(m).inputBoxSlot);
    return bm && bm->HasPixels() ? bm : nullptr;
}

// Grows the changed rectangle to cover the new one. The empty state is left and top at 0xFFFF with
// right and bottom at 0, so the first call simply takes over its own edges. A caret at 100 to 104
// joined with a box at 40 to 200 gives 40 to 200.
void AddChanged(InputBox& b, int x, int y, int w, int h) {
    auto clamp = [](int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); };
    b.changedLeft = std::min(b.changedLeft, clamp(x));
    b.changedTop = std::min(b.changedTop, clamp(y));
    b.changedRight = std::max(b.changedRight, clamp(x + w));
    b.changedBottom = std::max(b.changedBottom, clamp(y + h));
}

// Clipped to the bitmap, as GDI clips to the DIB section.
void InvertRect(Bitmap& bm, int x, int y, int w, int h) {
    // Inverting the same area twice restores it, which is how the caret is erased without saving
    // what lies beneath. Nothing may repaint those pixels between the two calls.
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + w, int(bm.width)), bottom = std::min(y + h, int(bm.height));
    for (int yy = top; yy < bottom; ++yy) {
        uint8_t* p = left < right ? bm.PixelAt(left, yy) : nullptr;
        for (int xx = left; xx < right; ++xx, p += 3) {
            p[0] = uint8_t(~p[0]);
            p[1] = uint8_t(~p[1]);
            p[2] = uint8_t(~p[2]);
        }
    }
}

void FillWhite(Bitmap& bm, int x, int y, int w, int h) {
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + w, int(bm.width)), bottom = std::min(y + h, int(bm.height));
    for (int yy = top; yy < bottom && left < right; ++yy)
        std::memset(bm.PixelAt(left, yy), 255, size_t(right - left) * 3);
}

// TextOutA in black without anti-aliasing: a pixel is ink when its coverage
// reaches half.
void DrawPlainText(Machine& m, Bitmap& bm, InputBox& b) {
    RealizedFont* font = BoxFont(m, b);
    if (!font) return;
    std::string_view text(b.text.data(), size_t(Length(b)));
    int ascent = font->Metrics().ascent;
    int pen = b.x;
    Glyph g;
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        // A lead byte with nothing after it is drawn as a single-byte code, so the loop does not
        // read past the text.
        if (IsLeadByte(lead, m.platform.codepage) && i + 1 < text.size()) {
            code = uint32_t(lead) << 8 | static_cast<unsigned char>(text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        if (!font->GetGlyph(code, g)) {
            pen += font->Metrics().aveCharWidth;
            continue;
        }
        for (int r = 0; r < g.blackBoxY; ++r) {
            // The baseline is b.y + ascent, and originY is the height of the glyph's top row above
            // it. With b.y 50, ascent 14 and originY 12 the first row lands on 52.
            int yy = b.y + ascent - g.originY + r;
            if (yy < 0 || yy >= bm.height) continue;
            for (int k = 0; k < g.blackBoxX; ++k) {
                int xx = pen + k;
                if (xx < 0 || xx >= bm.width) continue;
                if (g.coverage[size_t(r) * g.rowBytes + size_t(k)] >= 32) {
                    uint8_t* p = bm.PixelAt(xx, yy);
                    p[0] = p[1] = p[2] = 0;
                }
            }
        }
        pen += g.cellIncX;
    }
}

// Works from caretOffset, the place where the caret was last shown, not from b.caret. An edit may
// therefore move b.caret first and the old bar is still erased in the right place.
void InvertCaret(Machine& m, InputBox& b) {
    if (Bitmap* bm = BoxBitmap(m))
        InvertRect(*bm, b.x + b.caretOffset, b.y, kCaretWidth, b.boxHeight);
    AddChanged(b, b.x + b.caretOffset, b.y, kCaretWidth, b.boxHeight);
}

void HideCaret(Machine& m, InputBox& b) {
    if (!b.caretVisible) return;
    InvertCaret(m, b);
    // Asks the next step to repaint the line. When the repaint itself calls this, it clears the
    // flag again afterwards.
    b.redraw = true;
    b.caretVisible = false;
}

// Byte classes from the start of the line: a byte after a lead byte is a trail byte.
enum ByteClass { kSingle, kLead, kTrail };
// Scans from the start because a byte's value alone does not tell its role. In code page 936 the
// bytes B0 A1 41 class as lead, trail, single, although A1 could itself be a lead byte. An index
// at or past the terminator gives kSingle.
ByteClass ClassAt(const InputBox& b, int index, int codepage) {
    ByteClass c = kSingle;
    for (int i = 0; i <= index; ++i) {
        auto v = static_cast<unsigned char>(b.text[size_t(i)]);
        if (v == 0) return kSingle;
        c = c == kLead ? kTrail : IsLeadByte(v, codepage) ? kLead : kSingle;
    }
    return c;
}

// Closes the gap by moving the tail together with its terminator, hence the + 1; at + n must not
// exceed the length. Taking 2 bytes at 1 from "abcd" moves "d" and the zero, leaving "ad".
void Remove(InputBox& b, int at, int n) {
    int len = Length(b);
    std::memmove(b.text.data() + at, b.text.data() + at + n, size_t(len - at - n + 1));
}

void Beep(Machine& m) {
    m.platform.log->Record("beep", {{"type", int(win32::MB_OK)}});
}

// Puts the pending character in at the caret and clears the code, also when it is refused. The
// limit counts bytes: with maxLength 10 and 9 bytes in the line, a single byte fits but a two-byte
// character gives 11 and only beeps.
void Insert(Machine& m, InputBox& b) {
    int n = b.pendingCode > 0xFF ? 2 : 1;
    int len = Length(b);
    if (len + n > b.maxLength) {
        Beep(m);
        b.pendingCode = 0;
        return;
    }
    // The tail and its terminator must move before the new bytes are written over their old place.
    std::memmove(b.text.data() + b.caret + n, b.text.data() + b.caret, size_t(len - b.caret + 1));
    if (n == 2) b.text[size_t(b.caret++)] = char(b.pendingCode >> 8);
    b.text[size_t(b.caret++)] = char(b.pendingCode & 0xFF);
    b.pendingCode = 0;
    b.redraw = true;
}

// Takes the caret out of the bitmap before the box goes, since no later blink would restore the
// inverted pixels. The Stop matches the Start made on opening.
void Deactivate(Machine& m, InputBox& b) {
    if (b.caretVisible) {
        InvertCaret(m, b);
        b.caretVisible = false;
    }
    m.platform.textInput->Stop();
    b.active = false;
}

}  // namespace

// Returns false and changes nothing when a box already exists or the slot has no bitmap, so a
// second request cannot replace the text being typed.
bool OpenInputBox(Machine& m, uint8_t slot, uint8_t fontSlot, uint16_t x, uint16_t y,
                  uint16_t maxLength, std::string_view initial) {
    TextState& t = Text(m);
    GfxState& g = Gfx(m);
    if (t.inputBox || slot > g.layerCount || !g.SlotBitmap(slot)) return false;
    t.inputBoxSlot = slot;
    t.inputBox = std::make_unique<InputBox>();
    InputBox& b = *t.inputBox;
    b.fontSlot = fontSlot;
    b.font = GetFontHandle(m, fontSlot);
    b.x = x;
    b.y = y;
    // The line holds 255 bytes: a longer limit would overrun it.
    b.maxLength = std::min(maxLength, kInputBoxLimit);
    b.active = true;
    b.redraw = true;
    // The width is that of maxLength spaces. The font slot and the limit must be set before this,
    // because the measuring reads the font through the box.
    b.boxWidth = uint16_t(Extent(m, b, std::string(b.maxLength, ' ')));
    b.boxHeight = uint16_t(CellHeight(m, b));
    // The initial text is cut to the line, never inside a two-byte character.
    size_t keep = 0;
    initial = initial.substr(0, std::min(initial.find('\0'), initial.size()));
    while (keep < initial.size()) {
        auto v = static_cast<unsigned char>(initial[keep]);
        size_t n = IsLeadByte(v, m.platform.codepage) ? 2 : 1;
        // The bound here is the line's capacity, not maxLength. A longer initial text is therefore
        // kept, and Insert refuses characters until enough has been deleted. A lead byte without
        // its trail is dropped.
        if (keep + n > kInputBoxLimit || keep + n > initial.size()) break;
        keep += n;
    }
    std::memcpy(b.text.data(), initial.data(), keep);
    b.caret = int(keep);
    m.platform.textInput->Start();
    m.platform.textInput->SetCompositionRect(x, y, kCaretWidth, b.boxHeight);
    return true;
}

// The text is copied with its terminator before the box is freed, because InputBoxWait reads it
// from inputResult afterwards. Without a box the earlier result stays.
void CloseInputBox(Machine& m) {
    TextState& t = Text(m);
    if (!t.inputBox) return;
    InputBox& b = *t.inputBox;
    std::memcpy(t.inputResult.data(), b.text.data(), size_t(Length(b)) + 1);
    if (b.active) Deactivate(m, b);
    t.inputBox.reset();
}

// Unlike CloseInputBox this throws the typed text away and leaves inputResult as it was.
void DestroyInputBox(Machine& m) {
    TextState& t = Text(m);
    if (!t.inputBox) return;
    if (t.inputBox->active) Deactivate(m, *t.inputBox);
    t.inputBox.reset();
}

// Paints and blinks first and handles the pending code last, so an edit made here becomes visible
// on the next step. Returns true when Return or Tab ends the input; closing the box is left to the
// caller.
bool StepInputBox(Machine& m) {
    InputBox* box = OpenBox(m);
    if (!box) return false;
    InputBox& b = *box;
    if (b.redraw) {
        // The caret must be inverted back before the white fill. Otherwise the flag would no
        // longer match the pixels, and a bar standing past the box's right edge would not be
        // erased.
        HideCaret(m, b);
        if (Bitmap* bm = BoxBitmap(m)) {
            FillWhite(*bm, b.x, b.y, b.boxWidth, b.boxHeight);
            DrawPlainText(m, *bm, b);
        }
        AddChanged(b, b.x, b.y, b.boxWidth, b.boxHeight);
        b.redraw = false;
    }
    // Zero means "blink now", so a moved caret shows at once instead of waiting out the interval.
    if (b.caret != b.shownCaret) b.blinkTime = 0;
    uint32_t now = m.NowMs();
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512 ms,
    // which is due.
    if (b.blinkTime == 0 || uint32_t(now - b.blinkTime) >= kBlinkMs) {
        b.blinkTime = now;
        if (b.caret != b.shownCaret) {
            // Erases the bar at the old offset, so this has to come before caretOffset is
            // recomputed.
            HideCaret(m, b);
            b.shownCaret = b.caret;
            b.caretOffset =
                uint16_t(Extent(m, b, std::string_view(b.text.data(), size_t(b.caret))));
            m.platform.textInput->SetCompositionRect(b.x + b.caretOffset, b.y, kCaretWidth,
                                                     b.boxHeight);
        }
        InvertCaret(m, b);
        b.caretVisible = !b.caretVisible;
    }
    // A low byte of zero means either no key or a lead byte still waiting for its trail, such as
    // 0xB000. The latter must stay in place for the next WM_CHAR.
    if ((b.pendingCode & 0xFF) == 0) return false;
    int len = Length(b);
    // Codes 1, 2, 3, 5, 11 and 12 are set for keys without a character, while 8, 9, 13 and 27 are
    // the control characters of Backspace, Tab, Return and Escape.
    switch (b.pendingCode) {
        case 1:
            b.caret = len;
            break;
        case 2:
            b.caret = 0;
            break;
        case 3:
            if (b.caret > 0) {
                HideCaret(m, b);
                // Steps over a whole character. In a line of "A" and one two-byte character, caret
                // 3 has a trail byte before it and goes to 1, not 2.
                b.caret -= (b.caret >= 2 && ClassAt(b, b.caret - 1, m.platform.codepage) == kTrail)
                               ? 2
                               : 1;
            }
            break;
        case 5:
            if (b.caret < len) {
                HideCaret(m, b);
                b.caret += (ClassAt(b, b.caret, m.platform.codepage) == kLead && b.caret + 1 < len)
                               ? 2
                               : 1;
            }
            break;
        case 8:
            if (b.caret > 0) {
                HideCaret(m, b);
                int n = (b.caret >= 2 && ClassAt(b, b.caret - 1, m.platform.codepage) == kTrail)
                            ? 2
                            : 1;
                Remove(b, b.caret - n, n);
                b.caret -= n;
                b.redraw = true;
            }
            break;
        case 9:
        case 13:
            HideCaret(m, b);
            // This return skips the common clearing at the end, so the code is cleared here.
            b.pendingCode = 0;
            return true;
        case 12:
            if (b.caret < len) {
                HideCaret(m, b);
                Remove(b, b.caret,
                       (ClassAt(b, b.caret, m.platform.codepage) == kLead && b.caret + 1 < len)
                           ? 2
                           : 1);
                b.redraw = true;
            }
            break;
        // Escape empties the line but leaves the box open.
        case 27:
            HideCaret(m, b);
            b.text.fill(0);
            b.caret = 0;
            b.redraw = true;
            break;
        default:
            if (b.pendingCode >= 0x20) {
                Insert(m, b);
                // Insert has already cleared the code. Codes below 0x20 without a case, such as
                // 11, are dropped by the break instead.
                return false;
            }
            break;
    }
    b.pendingCode = 0;
    return false;
}

// Hands over the gathered rectangle and resets it to the empty state, so each change is reported
// once.
InputBoxChanges TakeInputBoxChanges(Machine& m) {
    InputBoxChanges c;
    InputBox* b = Text(m).inputBox.get();
    if (!b) return c;
    if (b->changedRight > b->changedLeft && b->changedBottom > b->changedTop) {
        c.x = b->changedLeft;
        c.y = b->changedTop;
        c.width = uint16_t(b->changedRight - b->changedLeft);
        c.height = uint16_t(b->changedBottom - b->changedTop);
    }
    b->changedLeft = b->changedTop = 0xFFFF;
    b->changedRight = b->changedBottom = 0;
    return c;
}

bool InputBoxOpen(Machine& m) {
    return OpenBox(m) != nullptr;
}

bool InputBoxHandleMessage(Machine& m, const WindowMessage& msg, int32_t& result) {
    InputBox* box = OpenBox(m);
    if (!box) return false;
    InputBox& b = *box;
    switch (msg.message) {
        case win32::WM_KEYDOWN:
            // A waiting lead byte is kept, since the key-down belonging to its trail would
            // otherwise wipe it. In other cases the newest key replaces one that no step has
            // handled yet.
            if ((b.pendingCode >> 8) == 0) {
                switch (msg.wParam & 0xFF) {
                    case win32::VK_END:
                        b.pendingCode = 1;
                        break;
                    case win32::VK_HOME:
                        b.pendingCode = 2;
                        break;
                    case win32::VK_LEFT:
                        b.pendingCode = 3;
                        break;
                    case win32::VK_RIGHT:
                        b.pendingCode = 5;
                        break;
                    case win32::VK_INSERT:
                        b.pendingCode = 11;
                        break;
                    case win32::VK_DELETE:
                        b.pendingCode = 12;
                        break;
                    default:
                        b.pendingCode = 0;
                        break;
                }
            }
            result = 0;
            return true;
        case win32::WM_CHAR: {
            auto ch = uint8_t(msg.wParam);
            // With B0 pending as 0xB000, an arriving A1 makes 0xB0A1. The high byte is tested
            // first because the trail may itself look like a lead byte.
            if (b.pendingCode >> 8) {
                b.pendingCode = uint16_t((b.pendingCode & 0xFF00) | ch);
                Insert(m, b);  // the two-byte character goes in as its trail arrives
            } else if (IsLeadByte(ch, m.platform.codepage)) {
                b.pendingCode = uint16_t(ch << 8);
            } else {
                b.pendingCode = ch;
            }
            result = 0;
            return true;
        }
        case win32::WM_IME_COMPOSITION:
            // Composed text arrives as character messages; nothing else to do here.
            result = 0;
            return true;
        default:
            return false;
    }
}

void InputBoxWait(Machine& m) {
    TextState& t = Text(m);
    AnswerWaited(m);
    if (t.inputBox) {
        // The caret's next blink; typing wakes the loop as input.
        const uint32_t since = t.inputBox->blinkTime;
        // The wake time matches the blink test in StepInputBox; a blink time of zero wants a step
        // at once.
        m.WakeAt(since == 0 ? m.NowMs() : since + kBlinkMs);
        return;
    }
    // Reached once no box exists, including when opening failed and none was there; the variable
    // then gets whatever inputResult last held.
    uint8_t var = CurrentMessage(m).inputVariable;
    std::string_view typed(t.inputResult.data(),
                           strnlen(t.inputResult.data(), t.inputResult.size()));
    if (var < kStringCount) m.strings[var].Set(typed);
    if (t.textHook) {
        ReadRecord record;
        record.kind = ReadRecord::kTyped;
        record.task = m.currentIndex;
        record.slot = t.inputBoxSlot;
        record.block = m.Current().block;
        // The offset was saved when the input was requested, so the record points to that command.
        record.offset = CurrentMessage(m).inputCommandOffset;
        record.text = typed;
        t.textHook(m, record);
    }
    m.Current().state = kRunning;
}

void StepOpenInputBox(Machine& m) {
    TextState& t = Text(m);
    if (!t.inputBox) return;
    // The slot and the changes are taken before CloseInputBox frees the box that holds the
    // rectangle.
    uint8_t slot = t.inputBoxSlot;
    bool finished = StepInputBox(m);
    // The caret hidden by a finishing Return is reported too, so no caret is
    // left standing in the picture.
    InputBoxChanges c = TakeInputBoxChanges(m);
    if (c.width && c.height) AddDirtyRect(m, slot, c.x, c.y, c.width, c.height);
    if (finished) CloseInputBox(m);
}
