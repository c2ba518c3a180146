#pragma once
#include <memory>
#include <string>

#include "app/debugger/debug_host.h"
#include "app/options.h"
#include "platform/platform.h"
#include "script/game_location.h"

struct Machine;
class Preferences;

// A backend as the process entry drives it: its services, and what it does
// around every frame and at exit. Only app/ knows which backend runs.
class Backend : public DebugHost {
public:
    virtual ~Backend() = default;
    virtual Platform& GetPlatform() = 0;
    // Once the machine exists (before start-up), so the backend can reach the
    // engine's picture and sound.
    virtual void Attach(Machine&) {}
    // Milliseconds since the run began, as the event log counts them.
    virtual uint64_t ElapsedMs() = 0;
    // After every frame; `idle`: the frame presented nothing and ran no command.
    virtual void AfterFrame(Machine& m, bool idle) = 0;
    // After the message loop, while the window and the picture still exist.
    virtual void LoopEnded(Machine&) {}
    // HoldSound and WhileStopped (DebugHost): what it does while a debugger holds the machine.
    // At exit, with the game's exit code: closes the outputs and writes the
    // exit event. Gives the process's exit code: 1 when an output the player
    // asked for could not be written (a line on stderr names it), else `exitCode`.
    virtual int Finish(Machine& m, int exitCode) = 0;
};

// Null with `error` set when the backend cannot start (a bad input file, no display).
std::unique_ptr<Backend> CreateHeadlessBackend(const Options& options, const GameLocation& game,
                                               std::string& error);
std::unique_ptr<Backend> CreateDesktopBackend(const Options& options, const GameLocation& game,
                                              Preferences& prefs, std::string& error);
