/*
 * Draws message text into bitmap slots at their text cursor, either all at once or piece by piece
 * over time. ShowMessage expands a message into the current task's record and reports it to the
 * hooks, then draws it whole or puts the task into kMessageReveal; MessageReveal goes on from
 * textPointer until the end of the text sets the task back to kRunning. The record's pen carries
 * the position between pieces: drawing loads it into the slot's cursor first and reads it back
 * afterwards. The cursor functions work on the slot alone and leave the pen as it is.
 */
#include "text/message.h"

#include <cstring>
#include <string>

#include "gfx/gfx_state.h"
#include "gfx/present.h"
#include "platform/clock.h"
#include "platform/codepage_bytes.h"
#include "text/font_slots.h"
#include "text/glyph_renderer.h"
#include "text/word_wrap.h"

namespace {

Bitmap* SlotBitmap(Machine& m, uint8_t slot) {
    Bitmap* b = Gfx(m).SlotBitmap(slot);
    // For drawing, a bitmap without pixels counts as no bitmap; the cursor functions below skip
    // this test and still move its cursor.
    return b && b->HasPixels() ? b : nullptr;
}

// Copies a text into a fixed buffer, cut to fit, zero-terminated.
template <size_t N>
void CopyText(std::array<char, N>& dst, std::string_view s) {
    // The cut counts bytes, so a two-byte character can lose its trail here; RevealStep allows for
    // a lead byte left before the zero.
    size_t n = std::min(s.size(), N - 1);
    std::memcpy(dst.data(), s.data(), n);
    dst[n] = 0;
}

}  // namespace

std::string_view BufferText(const std::array<char, kTextBufferSize>& b, size_t from) {
    if (from >= b.size()) return {};
    // The view points into the buffer itself, so it shows other text once the buffer is refilled.
    return std::string_view(b.data() + from, strnlen(b.data() + from, b.size() - from));
}

size_t CountMessageCharacters(std::string_view text, int codepage) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        // The trail is stepped over while `b` keeps the lead byte, so a pair is judged by its lead
        // alone. With 82 as a lead byte, 41 0A 82 A0 gives 2: the letter and the pair.
        if (IsRevealLeadByte(b, codepage) && i + 1 < text.size()) ++i;
        if (b >= 0x20) ++n;
    }
    return n;
}

void SetTextCursor(Machine& m, uint8_t slot, uint16_t x, uint16_t y) {
    if (Bitmap* b = Gfx(m).SlotBitmap(slot)) {
        b->cursorX = int16_t(x);
        b->cursorY = int16_t(y);
    }
}

uint16_t GetTextCursorX(Machine& m, uint8_t slot) {
    Bitmap* b = Gfx(m).SlotBitmap(slot);
    // A negative position comes back as its 16-bit pattern: -4 reads as 65532, and SetTextCursor
    // turns that into -4 again.
    return b ? uint16_t(b->cursorX) : 0;
}

uint16_t GetTextCursorY(Machine& m, uint8_t slot) {
    Bitmap* b = Gfx(m).SlotBitmap(slot);
    return b ? uint16_t(b->cursorY) : 0;
}

void HomeTextCursor(Machine& m, uint8_t slot) {
    if (Bitmap* b = Gfx(m).SlotBitmap(slot)) {
        b->cursorX = b->marginX;
        b->cursorY = b->marginY;
    }
}

void NewTextLine(Machine& m, uint8_t slot) {
    if (Bitmap* b = Gfx(m).SlotBitmap(slot)) {
        b->cursorX = b->marginX;
        // The sum is kept to 16 bits and the step is signed: a step of 0xFFFC is stored as -4 and
        // moves the cursor from 100 up to 96.
        b->cursorY = int16_t(uint16_t(b->cursorY + b->lineStep));
    }
}

void SetLineStep(Machine& m, uint8_t slot, uint16_t step) {
    if (Bitmap* b = Gfx(m).SlotBitmap(slot)) b->lineStep = int16_t(step);
}

bool DrawSlotText(Machine& m, uint8_t slot, uint8_t fontSlot, std::string_view text) {
    Bitmap* b = SlotBitmap(m, slot);
    if (!b) return false;
    // Taken before drawing, because the text moves the cursor; the distance it moved is the width
    // of the dirty rectangle, so 16 to 64 gives 48.
    uint16_t x0 = uint16_t(b->cursorX), y0 = uint16_t(b->cursorY);
    DrawBitmapText(m, *b, fontSlot, text);
    AddDirtyRect(m, slot, x0, y0, uint16_t(uint16_t(b->cursorX) - x0),
                 uint16_t(GetFontBoxHeight(m, fontSlot)));
    return true;
}

uint32_t DrawMessageText(Machine& m, uint8_t slot, uint8_t fontSlot,
                         std::optional<std::string_view> text) {
    MessageRecord& r = CurrentMessage(m);
    TextState& t = Text(m);
    std::string expanded = m.ExpandText(text ? *text : BufferText(r.textBuffer, r.textPointer));
    CopyText(t.drawBuffer, expanded);
    SetTextCursor(m, slot, r.penX, r.penY);
    DrawSlotText(
        m, slot, fontSlot,
        std::string_view(t.drawBuffer.data(), strnlen(t.drawBuffer.data(), t.drawBuffer.size())));
    r.penX = GetTextCursorX(m, slot);
    r.penY = GetTextCursorY(m, slot);
    // A pen at x 32, y 16 gives 0x00100020.
    return uint32_t(r.penY) << 16 | r.penX;
}

namespace {

// The message text from `from` on, drawn as DrawMessageText draws it, its
// lines broken before each word that would cross the edge (--text-wrap word).
void DrawWrapped(Machine& m, uint8_t slot, uint8_t fontSlot, std::string_view text, size_t from) {
    MessageRecord& r = CurrentMessage(m);
    TextState& t = Text(m);
    // The loop draws from `text`, not from this copy; the copy leaves the message in drawBuffer,
    // as DrawMessageText does, and the snapshot saves that buffer.
    CopyText(t.drawBuffer, text.substr(std::min(from, text.size())));
    for (size_t at = from; at < text.size();) {
        WrapBeforeWord(m, slot, fontSlot, text, at);
        size_t end = at;
        // The body runs before the break test, so a piece holds at least one character and the
        // outer loop moves on even when a break is allowed right at `at`. Stepping over pairs
        // whole keeps BreakBefore from being asked about a trail byte.
        do {
            auto b = static_cast<unsigned char>(text[end]);
            end += IsRevealLeadByte(b, m.platform.codepage) && end + 1 < text.size() ? 2 : 1;
        } while (end < text.size() && !BreakBefore(text, end, m.platform.codepage));
        SetTextCursor(m, slot, r.penX, r.penY);
        DrawSlotText(m, slot, fontSlot, text.substr(at, end - at));
        r.penX = GetTextCursorX(m, slot);
        r.penY = GetTextCursorY(m, slot);
        at = end;
    }
}

}  // namespace

void NewMessageLine(Machine& m, uint8_t slot) {
    MessageRecord& r = CurrentMessage(m);
    NewTextLine(m, slot);
    // The line is counted from the slot's cursor, not from the pen. Without copying the result
    // back, the next DrawMessageText would return to the old line.
    r.penX = GetTextCursorX(m, slot);
    r.penY = GetTextCursorY(m, slot);
}

bool ShowMessage(Machine& m, uint8_t slot, uint8_t fontSlot, std::string_view source) {
    MessageRecord& r = CurrentMessage(m);
    CopyText(r.textBuffer, m.ExpandText(source));
    r.textPointer = 0;
    TextState& t = Text(m);
    std::string_view shown = BufferText(r.textBuffer);
    if (t.textHook && !shown.empty()) {
        ReadRecord record;
        record.kind = ReadRecord::kMessage;
        record.task = m.currentIndex;
        record.slot = slot;
        record.block = m.Current().block;
        record.offset = m.commandOffset;
        record.text = shown;
        t.textHook(m, record);
    }
    // Added to the task's count rather than replacing it, so several messages in a row sum up.
    t.autoCharacters[m.currentIndex] +=
        uint32_t(CountMessageCharacters(BufferText(r.textBuffer), m.platform.codepage));
    if (t.messageShown) {
        const Machine::BlockOrigin& origin = m.blockOrigins[m.Current().block % kBlockSlotCount];
        ShownMessage shown;
        shown.task = m.currentIndex;
        shown.slot = slot;
        shown.fontSlot = fontSlot;
        shown.revealed = r.revealSpeed != 0;
        shown.newPage = t.waitedSinceMessage[m.currentIndex];
        shown.source = source;
        shown.text = BufferText(r.textBuffer);
        shown.archive = origin.archive;
        shown.entry = origin.entry;
        shown.file = origin.file;
        shown.offset = m.commandOffset;
        t.messageShown(m, shown);
    }
    // Cleared only after messageShown has had it as newPage; the next message then counts as the
    // same page until the mark is set again.
    t.waitedSinceMessage[m.currentIndex] = false;
    // Must come before any drawing, which moves the pen away from where the message starts.
    t.wrapStartX[m.currentIndex] = r.penX;
    if (r.revealSpeed == 0) {
        if (t.wordWrap)
            DrawWrapped(m, slot, fontSlot, BufferText(r.textBuffer), 0);
        else
            DrawMessageText(m, slot, fontSlot, BufferText(r.textBuffer));
        return false;
    }
    r.windowSlot = slot;
    r.fontSlot = fontSlot;
    TaskRecord& task = m.Current();
    // A deadline left by an earlier wait would hold back the first piece.
    task.waitTime = 0;
    task.state = kMessageReveal;
    return true;
}

namespace {

void RevealStep(Machine& m);

}  // namespace

void MessageReveal(Machine& m) {
    RevealStep(m);
    TaskRecord& task = m.Current();
    // Still revealing: the next piece is due at the deadline (one cleared to 0 at once).
    if (task.state == kMessageReveal) m.WakeAt(task.waitTime == 0 ? m.NowMs() : task.waitTime);
}

namespace {

void RevealStep(Machine& m) {
    MessageRecord& r = CurrentMessage(m);
    TaskRecord& task = m.Current();
    if ((r.revealFlags & kClickCompletes) && m.frameEvents != 0) r.revealFlags |= kCompleteNow;
    if (Text(m).skipMode) r.revealFlags |= kCompleteNow;
    // The player's skip (and the text speed "instant") completes the text
    // without marking the record: once it ends, the next message reveals at
    // the game's pace.
    bool complete =
        (r.revealFlags & kCompleteNow) != 0 || m.pace.skip || m.pace.textSpeedPercent == 0;
    uint32_t now = m.NowMs();
    if (r.revealSpeed < 0) {
        if (!complete && !DeadlinePassed(now, task.waitTime)) return;
        // The unsigned subtraction gives the size of the negative speed, -30 becoming 30, without
        // signed overflow. A negative speed draws the whole remaining text in one step.
        task.waitTime = now + PlayerRevealMs(m.pace, 0u - uint32_t(r.revealSpeed));
        if (Text(m).wordWrap)
            DrawWrapped(m, r.windowSlot, r.fontSlot,
                        m.ExpandText(BufferText(r.textBuffer, r.textPointer)), 0);
        else
            DrawMessageText(m, r.windowSlot, r.fontSlot, std::nullopt);
        task.state = kRunning;
        return;
    }
    if (!complete && !DeadlinePassed(now, task.waitTime)) return;
    // Counted from now, not from the old deadline, so a late step delays the rest instead of
    // causing a burst of characters.
    task.waitTime = now + PlayerRevealMs(m.pace, uint32_t(r.revealSpeed));
    // One pass per step unless the text is being completed. A control byte uses up its step
    // without drawing, and the end takes a step of its own: "AB" needs three, one for each letter
    // and one that meets the zero.
    for (;;) {
        if (r.textPointer >= r.textBuffer.size()) {
            task.state = kRunning;
            return;
        }
        // Kept before textPointer moves on: WrapBeforeWord below needs the index of the
        // character's first byte, along with the whole message, as one piece does not show how
        // long its word is.
        const size_t start = r.textPointer;
        auto b = static_cast<unsigned char>(r.textBuffer[r.textPointer++]);
        if (b == 0) {
            task.state = kRunning;
            return;
        }
        // The zeros end the piece after one byte or two, which is where the string_view made from
        // it stops.
        char piece[3] = {char(b), 0, 0};
        if (IsRevealLeadByte(b, m.platform.codepage)) {
            // A lead byte right before the terminator is dropped: the reveal
            // stops at the zero instead of stepping over it.
            char trail = r.textPointer < r.textBuffer.size() ? r.textBuffer[r.textPointer] : 0;
            if (trail == 0) continue;
            piece[1] = trail;
            ++r.textPointer;
        }
        if (b >= 0x20) {
            WrapBeforeWord(m, r.windowSlot, r.fontSlot, BufferText(r.textBuffer), start);
            DrawMessageText(m, r.windowSlot, r.fontSlot, std::string_view(piece));
        }
        if (!complete) return;
    }
}

}  // namespace

std::string TextHookLine(uint32_t t, int task, int slot, std::string_view utf8) {
    std::string text;
    for (char ch : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for
        // control characters; as unsigned they pass through unchanged.
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += ch;
        } else if (c < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            text += "\\u00";
            text += kHex[c >> 4];
            text += kHex[c & 15];
        } else {
            text += ch;
        }
    }
    return "{\"t\":" + std::to_string(t) + ",\"task\":" + std::to_string(task) +
           ",\"slot\":" + std::to_string(slot) + ",\"text\":\"" + text + "\"}";
}
