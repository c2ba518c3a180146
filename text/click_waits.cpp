// Wait states 2 and 3: the blinking two-character mark and the two-frame
// picture mark, until any key or click; and WaitClickCursor, which starts the
// second.
#include "gfx/bitmap_slots.h"
#include "text/message.h"
#include "text/text_commands.h"

namespace {

// "now > waitTime + 500" measured as an interval, so a cleared waitTime
// blinks at once and the clock's wrap changes nothing.
constexpr uint32_t kBlinkMs = 500;

bool BlinkDue(uint32_t now, uint32_t since) {
    return uint32_t(now - since) > kBlinkMs;
}

void EraseCursorMark(Machine& m, const MessageRecord& r) {
    CopySlotRect(m, r.windowSlot, r.backingSlot, int16_t(r.markX), int16_t(r.markY),
                 int16_t(r.backingX), int16_t(r.backingY), r.markWidth, r.markHeight);
}

void CopyFrame(Machine& m, const MessageRecord& r, int frame) {
    CopySlotRect(m, r.windowSlot, r.animationSlot, int16_t(r.markX), int16_t(r.markY),
                 int16_t(r.frameX[size_t(frame)]), int16_t(r.frameY[size_t(frame)]), r.markWidth,
                 r.markHeight);
}

// Auto mode: a click wait whose text is complete ends by itself once base +
// per-character x the message's characters have passed on the game clock.
bool AutoAdvanceDue(Machine& m) {
    TextState& t = Text(m);
    const size_t i = m.currentIndex;
    if (!m.pace.autoAdvance) {
        t.autoWaitCounting[i] = false;
        return false;
    }
    const uint32_t now = m.NowMs();
    if (!t.autoWaitCounting[i]) {
        t.autoWaitCounting[i] = true;
        t.autoWaitStart[i] = now;
    }
    const uint32_t delay = m.pace.autoBaseMs + m.pace.autoPerCharacterMs * t.autoCharacters[i];
    return uint32_t(now - t.autoWaitStart[i]) >= delay;
}

// Every way a click wait ends: auto mode counts the next one afresh.
void ClickWaitEnded(Machine& m) {
    TextState& t = Text(m);
    t.autoWaitCounting[m.currentIndex] = false;
    t.autoCharacters[m.currentIndex] = 0;
    t.waitedSinceMessage[m.currentIndex] = true;
}

}  // namespace

void CursorClickWait(Machine& m) {
    TaskRecord& task = m.Current();
    MessageRecord& r = CurrentMessage(m);
    if (Skipping(m)) {
        ClickWaitEnded(m);
        task.state = kRunning;
        task.waitTime = 0;
        return;
    }
    uint32_t now = m.NowMs();
    if (BlinkDue(now, task.waitTime)) {
        task.waitTime = now;
        task.waitCount = (task.waitCount + 1) & 1;
        EraseCursorMark(m, r);
        r.penX = r.markX;
        r.penY = r.markY;
        DrawMessageText(m, r.windowSlot, r.fontSlot,
                        std::string_view(r.cursorGlyphs[task.waitCount & 1].data()));
    }
    if (m.frameEvents != 0 || AutoAdvanceDue(m)) {
        ClickWaitEnded(m);
        EraseCursorMark(m, r);
        task.state = kRunning;
        r.animationSlot = 255;
        task.waitCount = 0;
        task.waitTime = 0;
        return;
    }
    m.WakeAt(task.waitTime + kBlinkMs + 1);  // the next blink
}

// 0x030B: the twelve values go to the task's message record, each cut to its
// low 8 bits as the original stored them; the task then waits in state 3.
CommandResult WaitClickCursor(Machine& m) {
    MessageRecord& r = CurrentMessage(m);
    r.windowSlot = m.NextByte();
    r.animationSlot = m.NextByte();
    r.markX = m.NextByte();
    r.markY = m.NextByte();
    r.markWidth = m.NextByte();
    r.markHeight = m.NextByte();
    for (size_t i = 0; i < 3; ++i) {
        r.frameX[i] = m.NextByte();
        r.frameY[i] = m.NextByte();
    }
    r.revealFlags &= kClickCompletes;
    m.Current().state = kAnimatedClickWait;
    return kYield;
}

// The mark's fields are the ones WaitClickCursor stored for the task.
void AnimatedClickWait(Machine& m) {
    TaskRecord& task = m.Current();
    MessageRecord& r = CurrentMessage(m);
    r.revealFlags &= kClickCompletes;
    if (Skipping(m)) {
        ClickWaitEnded(m);
        task.state = kRunning;
        task.waitCount = 0;
        return;
    }
    uint32_t now = m.NowMs();
    if (BlinkDue(now, task.waitTime)) {
        task.waitTime = now;
        task.waitCount = (task.waitCount + 1) & 1;
        CopyFrame(m, r, 2);
        CopyFrame(m, r, int(task.waitCount));
    }
    ++task.waitCount;
    if (m.frameEvents != 0 || AutoAdvanceDue(m)) {
        ClickWaitEnded(m);
        CopyFrame(m, r, 2);
        task.state = kRunning;
        r.animationSlot = 255;
        task.waitCount = 0;
        task.waitTime = 0;
        return;
    }
    m.WakeAt(task.waitTime + kBlinkMs + 1);  // the mark's next frame
}
