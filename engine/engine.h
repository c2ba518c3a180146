#pragma once
// The engine behind one front door, in the manner of an emulator's core: it
// owns the script machine and every subsystem's state by value, all built when
// it is made, with every command group and wait state installed. A backend, the
// debugger and the tests make one and drive it through these calls: run a
// frame, ask for the next deadline, present, take and restore a snapshot, post
// a device's notice, attach a debugger.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_state.h"
#include "engine/app_state.h"
#include "engine/snapshot.h"
#include "gfx/gfx_state.h"
#include "sys/sys_state.h"
#include "text/text_state.h"
#include "vm/machine.h"

class StopHandler;

class Engine {
public:
    // An idle engine sleeps at most this long, so a backend looks at what no
    // deadline tells (a CD track's end, a second copy asking to be raised)
    // at least that often.
    static constexpr uint32_t kLongestIdleMs = 100;

    explicit Engine(Platform& platform);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame: the sound channels' update, the present, the main window's
    // input, then every task's turn (engine/frame.h). False when the machine
    // stopped or no task is left.
    bool RunFrame();
    // How long an idle engine may sleep before a frame has anything to do, at
    // most kLongestIdleMs: the earliest deadline of the waits, the sound
    // channels and a held gamepad direction (engine/frame.h, audio/audio.h).
    uint32_t NextDeadlineMs();
    // The picture as the player sees it, the engine's panels and marks drawn
    // over the game's (between frames too: a debugger's stop repaints). False
    // when the display lost it and cannot restore it.
    bool Present();
    // The snapshot file of the game as it is now, between two frames.
    std::vector<uint8_t> TakeSnapshot(const SnapshotGame& game, uint64_t elapsedMs);
    // Replaces the game's state with that of a snapshot file of `game`,
    // between two frames. False with `error`, the state untouched, for a
    // damaged, cut, newer or foreign file or one whose game files are missing.
    bool RestoreSnapshot(std::span<const uint8_t> file, const SnapshotGame& game,
                         std::string& error);
    // A device's notice, from the backend's devices: the CD track the scripts
    // played reached its end (MCI's completion notice to the main window).
    void PostCdCompletion(uint32_t deviceId);
    // The debugger that holds the frame at its stops; null: none.
    void AttachDebugger(StopHandler* handler);

    // The state, owned here; the machine points at the subsystems' parts.
    Machine machine;
    AppState app;
    GfxState gfx;
    TextState text;
    AudioState audio;
    SysState sys;
};

// The AppState of the engine that owns `m` (the frame reaches it every turn).
inline AppState& App(Machine& m) {
    return m.engine->app;
}
