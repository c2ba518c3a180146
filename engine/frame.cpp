#include "engine/frame.h"

#include <algorithm>
#include <optional>

#include "app/player/gamepad.h"
#include "app/player/overlay.h"
#include "app/player/reading_assists.h"
#include "audio/audio.h"
#include "audio/sound_clip.h"
#include "engine/engine.h"
#include "gfx/bitmap_slots.h"
#include "gfx/display.h"
#include "gfx/present.h"
#include "text/input_box.h"
#include "vm/block_slots.h"
#include "vm/machine.h"

namespace {

// While the game is paused its input box waits too.
bool Present(Machine& m, bool paused) {
    if (!paused) StepOpenInputBox(m);
    return PresentWithOverlays(m);
}

// A display that cannot present full screen falls back to windowed; false when
// it cannot present windowed either.
bool PresentOrFallBack(Machine& m, bool paused) {
    if (Present(m, paused)) return true;
    if (!IsFullScreen(m)) return false;
    SetFullScreen(m, false);
    return Present(m, paused);
}

}  // namespace

bool RunFrame(Machine& m) {
    // Every owner records what it holds when it changes; measured again here
    // so a table emptied as a whole (system close, a restore) is never counted twice.
    RecordBlockMemory(m);
    RecordBitmapMemory(m);
    RecordClipMemory(m);
    PanelBeforeFrame(m);
    // An overlay panel pauses the game: the frame only presents, no sound
    // channel steps, no task runs and the game clock stands still.
    const bool paused = PanelOpen(m);
    PaceFrame(m, paused);
    BeginFrame(m);
    if (!paused) UpdateSoundChannels(m);
    if (!PresentOrFallBack(m, paused)) {
        m.Say(
            "the display lost its picture and cannot present in a window either; the game "
            "stops");
        m.errorFlag = 2;
        return false;
    }
    if (paused) return true;
    TakeFrameEvents(m);
    bool more = RunTurns(m);
    // A debugger's stop ended the turns before a command: the frame waits
    // there until the client lets it go on, then the turns continue.
    while (m.debugStops.Stopped()) {
        if (StopHandler* holder = App(m).stopHandler) holder->HoldStopped(m);
        m.debugStops.reason = StopReason::None;
        // A client that ended the game while stopped: no further command runs.
        if (App(m).quitPosted) return more;
        m.debugStops.resuming = true;
        more = RunTurns(m);
    }
    return more;
}

uint32_t IdleSleepMs(Machine& m, uint32_t cap) {
    // A held d-pad direction's next repeat, paused or not.
    if (std::optional<uint32_t> repeat = GamepadRepeatDueInMs(m)) cap = std::min(cap, *repeat);
    // Paused, only the player's input changes anything.
    if (PanelOpen(m)) return cap;
    if (m.activeMask == 0 || m.pace.skip) return 1;
    const uint32_t now = m.NowMs();
    uint32_t sleep = cap;
    // Until `at`, or 1 when that is the next turn (or past).
    auto until = [&](uint32_t at) {
        const int32_t left = int32_t(at - now);
        return left <= 1 ? 1u : uint32_t(left);
    };
    for (int i = 0; i < kTaskCount; ++i) {
        const uint32_t bit = 1u << i;
        if ((m.activeMask & bit) == 0) continue;
        const TaskRecord& t = m.tasks[size_t(i)];
        if (t.state == kTimedWait) {
            // The wait ends at the first turn strictly later than its deadline.
            sleep = std::min(sleep, until(t.waitTime + 1));
            continue;
        }
        // A task that runs, or a wait that told nothing, needs the next turn.
        if (t.state == kRunning || (m.wakeReported & bit) == 0) return 1;
    }
    if (m.wakeTimed) sleep = std::min(sleep, until(m.wakeAtMs));
    return std::max<uint32_t>(sleep, 1);
}
