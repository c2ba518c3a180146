#include "vm/machine.h"

void StartTask(Machine& m, uint8_t index, uint8_t block, uint16_t offset) {
    if (index >= kTaskCount) return;
    m.activeMask |= 1u << index;
    TaskRecord& t = m.tasks[index];
    t.block = block;
    t.offset = offset;
    t.depth = 0;
    t.state = kRunning;
    t.waitCount = 0;
    t.trapBlock = 255;
    t.trapOffset = -1;
    t.trapCause = 0;
    t.trapMask = 0xFFFF;
    t.vars.fill(0);
    t.valueCount = 0;
    t.stopwatchStart = 0;
    t.message.ResetForStart();
    // waitTime, the stacks' contents and the menu records keep what they held.
}

// Timed wait: ends at the first turn whose clock is strictly later than the deadline.
void TimedWait(Machine& m) {
    TaskRecord& t = m.Current();
    uint32_t now = m.NowMs();
    if (IsAfter(now, t.waitTime)) {
        t.waitTime = 0;
        t.state = kRunning;
    }
}

namespace {

void RunTurn(Machine& m) {
    TaskRecord& t = m.Current();
    if (t.state == kRunning) {
        Interpret(m);
        return;
    }
    WaitHandler handler = t.state < m.waitHandlers.size() ? m.waitHandlers[t.state] : nullptr;
    if (handler) handler(m);
}

void FireTrap(Machine& m, TaskRecord& t) {
    if ((m.frameEvents & t.trapMask) == 0 || t.trapOffset == -1 || t.state == kTransition) return;
    t.block = t.trapBlock;
    t.offset = uint32_t(t.trapOffset);
    t.depth = t.trapDepth;
    t.state = kRunning;
    t.waitCount = 0;
    t.trapBlock = 255;
    t.trapOffset = -1;
    t.trapCause = uint16_t(m.frameEvents);
}

}  // namespace

void BeginFrame(Machine& m) {
    m.ranCommand = false;
    m.wakeReported = 0;
    m.wakeTimed = false;
    m.currentBit = 1;
    m.frameEvents = 0;
}

void TakeFrameEvents(Machine& m) {
    if (!m.window.exists) return;
    m.frameEvents = m.window.inputEvents;
    m.window.inputEvents = 0;
}

bool RunTurns(Machine& m) {
    DebugStops& debug = m.debugStops;
    // After a debugger's stop the frame's turns go on at the task that stopped.
    int first = debug.resuming ? debug.stoppedTask : 0;
    for (int index = first; index < kTaskCount; ++index) {
        m.currentIndex = uint8_t(index);
        m.currentBit = 1u << index;
        if ((m.activeMask & m.currentBit) == 0 || (debug.holdMask & m.currentBit) != 0) {
            debug.resuming = false;
            continue;
        }
        m.haveTurn = true;
        RunTurn(m);
        debug.resuming = false;
        if (m.errorFlag != 0) return false;
        // Stopped before a command: the rest of the turn, its trap check and
        // the later tasks' turns wait until the debugger lets the frame go on.
        if (debug.Stopped()) return true;
        FireTrap(m, m.tasks[size_t(index)]);
    }
    if (m.activeMask == 0) {
        m.errorFlag = 1;
        return false;
    }
    return true;
}
