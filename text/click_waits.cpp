// Wait states 2 and 3: the blinking two-character mark and the two-frame
// picture mark, until any key or click.
#include "gfx/bitmap_slots.h"
#include "gfx/gfx_state.h"
#include "text/message.h"
#include "text/text_commands.h"

namespace {

// "now > waitTime + 500" measured as an interval, so a cleared waitTime
// blinks at once and the clock's wrap changes nothing.
bool BlinkDue(uint32_t now, uint32_t since) {
    return uint32_t(now - since) > 500;
}

void EraseCursorMark(Machine& m, const MessageRecord& r) {
    CopySlotRect(m, r.windowSlot, r.backingSlot, int16_t(r.markX), int16_t(r.markY),
                 int16_t(r.backingX), int16_t(r.backingY), r.markWidth, r.markHeight);
}

void CopyFrame(Machine& m, const ClickCursorMark& mark, int frame) {
    CopySlotRect(m, mark.windowSlot, mark.animationSlot, int16_t(mark.markX), int16_t(mark.markY),
                 int16_t(mark.frameX[size_t(frame)]), int16_t(mark.frameY[size_t(frame)]),
                 mark.markWidth, mark.markHeight);
}

}  // namespace

void CursorClickWait(Machine& m) {
    TaskRecord& task = m.Current();
    MessageRecord& r = CurrentMessage(m);
    if (Text(m).skipMode) {
        task.state = kRunning;
        task.waitTime = 0;
        return;
    }
    uint32_t now = TextNow(m);
    if (BlinkDue(now, task.waitTime)) {
        task.waitTime = now;
        task.waitCount = (task.waitCount + 1) & 1;
        EraseCursorMark(m, r);
        r.penX = r.markX;
        r.penY = r.markY;
        DrawMessageText(m, r.windowSlot, r.fontSlot,
                        std::string_view(r.cursorGlyphs[task.waitCount & 1].data()));
    }
    if (m.frameEvents != 0) {
        EraseCursorMark(m, r);
        task.state = kRunning;
        r.animationSlot = 255;
        task.waitCount = 0;
        task.waitTime = 0;
    }
}

// The mark's fields are the ones WaitClickCursor stored for the task.
void AnimatedClickWait(Machine& m) {
    TaskRecord& task = m.Current();
    ClickCursorMark& mark = Gfx(m).clickMarks[m.currentIndex];
    CurrentMessage(m).revealFlags &= kClickCompletes;
    if (Text(m).skipMode) {
        task.state = kRunning;
        task.waitCount = 0;
        return;
    }
    uint32_t now = TextNow(m);
    if (BlinkDue(now, task.waitTime)) {
        task.waitTime = now;
        task.waitCount = (task.waitCount + 1) & 1;
        CopyFrame(m, mark, 2);
        CopyFrame(m, mark, int(task.waitCount));
    }
    ++task.waitCount;
    if (m.frameEvents != 0) {
        CopyFrame(m, mark, 2);
        task.state = kRunning;
        mark.animationSlot = 255;
        CurrentMessage(m).animationSlot = 255;
        task.waitCount = 0;
        task.waitTime = 0;
    }
}
