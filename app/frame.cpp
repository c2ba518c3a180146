#include "app/frame.h"

#include <algorithm>

#include "audio/audio.h"
#include "gfx/display.h"
#include "gfx/present.h"
#include "text/input_box.h"
#include "vm/machine.h"

namespace {

bool Present(Machine& m) {
    StepOpenInputBox(m);
    return PresentFrame(m);
}

// A display that cannot present full screen falls back to windowed; false when
// it cannot present windowed either.
bool PresentOrFallBack(Machine& m) {
    if (Present(m)) return true;
    if (!IsFullScreen(m)) return false;
    SetFullScreen(m, false);
    return Present(m);
}

}  // namespace

bool RunFrame(Machine& m) {
    BeginFrame(m);
    UpdateSoundChannels(m);
    if (!PresentOrFallBack(m)) {
        m.Say(
            "the display lost its picture and cannot present in a window either; the game "
            "stops");
        m.errorFlag = 2;
        return false;
    }
    TakeFrameEvents(m);
    return RunTurns(m);
}

uint32_t IdleSleepMs(Machine& m, uint32_t cap) {
    if (m.activeMask == 0) return 1;
    uint32_t now = m.NowMs();
    uint32_t sleep = cap;
    for (int i = 0; i < kTaskCount; ++i) {
        if ((m.activeMask & (1u << i)) == 0) continue;
        const TaskRecord& t = m.tasks[size_t(i)];
        if (t.state != kTimedWait) return 1;
        // The wait ends at the first turn strictly later than its deadline.
        int32_t left = int32_t(t.waitTime - now) + 1;
        if (left <= 1) return 1;
        sleep = std::min(sleep, uint32_t(left));
    }
    return std::max<uint32_t>(sleep, 1);
}
