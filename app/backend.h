#pragma once
#include <memory>
#include <string>

#include "app/debugger/debug_host.h"
#include "app/options.h"
#include "app/player/startup_failure.h"
#include "platform/platform.h"
#include "script/game_location.h"

class Engine;
class Preferences;

// A backend as the process entry drives it: its services, and what it does
// around every frame and at exit. Only app/ knows which backend runs.
class Backend : public DebugHost {
public:
    virtual ~Backend() = default;
    virtual Platform& GetPlatform() = 0;
    // Once the engine exists (before start-up): the backend's devices post
    // their notices to it, and it presents between frames through it.
    virtual void Attach(Engine&) {}
    // Milliseconds since the run began, as the event log counts them.
    virtual uint64_t ElapsedMs() = 0;
    // After every frame; `idle`: the frame presented nothing and ran no command.
    virtual void AfterFrame(Engine& engine, bool idle) = 0;
    // After the message loop, while the window and the picture still exist.
    virtual void LoopEnded(Engine&) {}
    // HoldSound and WhileStopped (DebugHost): what it does while a debugger holds the machine.
    // At exit, with the game's exit code: closes the outputs and writes the
    // exit event. Gives the process's exit code: 1 when an output the player
    // asked for could not be written (a line on stderr names it), else `exitCode`.
    virtual int Finish(Engine& engine, int exitCode) = 0;
    // The preferences the settings panel writes its changes into (null: none;
    // the panel then changes the run only). Set by the process entry.
    Preferences* playerPrefs = nullptr;
};

// Null with `error` set when the backend cannot start (a bad input file, no display).
std::unique_ptr<Backend> CreateHeadlessBackend(const Options& options, const GameLocation& game,
                                               std::string& error);
// The interactive backends, one per build: the desktop's SDL window
// (desktop_backend.cpp), the browser page's canvas (web_backend.cpp, in the web
// build). The build compiles one of them into the program and names it to the
// process entry as VOMARIN_INTERACTIVE_BACKEND (app/CMakeLists.txt,
// platform/web/CMakeLists.txt).
std::unique_ptr<Backend> CreateDesktopBackend(const Options& options, const GameLocation& game,
                                              Preferences& prefs, std::string& error);
std::unique_ptr<Backend> CreateWebBackend(const Options& options, const GameLocation& game,
                                          Preferences& prefs, std::string& error);

// A start-up that failed before any game ran (a GAME folder without its one
// .ini), explained in a box of its own where the interactive backend has one
// (the desktop); the page has it on standard error only.
void ShowStartupFailureBox(const Options& options, const StartupFailure& failure,
                           UiLanguage language);
