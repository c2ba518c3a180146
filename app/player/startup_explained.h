#pragma once
#include <optional>

#include "app/player/startup_failure.h"

struct Machine;

// How this run tells the player why the game did not start, after the
// original program's box: the desktop shows a second box; headless runs and
// the runners keep that one box and say it on standard error only.
struct StartupExplaining {
    // GAME was given on the command line (false: the .ini beside the program was looked for).
    bool gameGiven = true;
    bool inBox = false;
    // The failure of the last start-up, for whoever returns to the game library.
    std::optional<StartupFailure> failure;
};

// Records `failure` and explains it in the interface language: a box on the
// desktop, a line on standard error otherwise (in English the engine's own
// line has said it already).
void ExplainStartupFailure(Machine& m, const StartupFailure& failure);
