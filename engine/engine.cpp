/*
 * Wires the script machine to the subsystem states beside it, then forwards each call of a backend
 * or debugger to the free functions that work on that machine.
 */
#include "engine/engine.h"

#include <algorithm>

#include "app/player/overlay.h"
#include "audio/audio.h"
#include "engine/command_dispatch.h"
#include "engine/frame.h"
#include "engine/main_window.h"

// The body runs once all members exist, so these addresses stay valid for the engine's life;
// copying it would leave them pointing into the old one.
Engine::Engine(Platform& platform) : machine(platform) {
    machine.gfx = &gfx;
    machine.text = &text;
    machine.audio = &audio;
    machine.sys = &sys;
    machine.engine = this;
    InstallCommands(machine);
}

bool Engine::RunFrame() {
    // Without the :: the member's own name would hide the free function.
    return ::RunFrame(machine);
}

uint32_t Engine::NextDeadlineMs() {
    return IdleSleepMs(machine, SoundChannelsIdleMs(machine, kLongestIdleMs));
}

bool Engine::Present() {
    return PresentWithOverlays(machine);
}

std::vector<uint8_t> Engine::TakeSnapshot(const SnapshotGame& game, uint64_t elapsedMs) {
    return ::TakeSnapshot(machine, game, elapsedMs);
}

bool Engine::RestoreSnapshot(std::span<const uint8_t> file, const SnapshotGame& game,
                             std::string& error) {
    SnapshotParts image;
    // ApplySnapshot runs only after the whole file was read into image, so a file that fails to
    // read leaves the machine as it was.
    return ReadSnapshot(file, machine.NowMs(), &game, image, error, machine.memory.Limit()) &&
           ApplySnapshot(machine, image, error);
}

void Engine::PostCdCompletion(uint32_t deviceId) {
    MainWindow::PostCdCompletion(machine, deviceId);
}

void Engine::AttachDebugger(StopHandler* handler) {
    app.stopHandler = handler;
}
