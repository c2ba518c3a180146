#pragma once
#include "app/console_diagnostics.h"
#include "app/options.h"
#include "platform/host.h"

// The desktop's game library: `vomarin` started with no game and no .ini
// beside it opens this window instead of failing (see README, "The game
// library"). A game chosen there runs as a program of its own (this program
// again, with the same options and the game's .ini), so each game starts in
// a fresh process exactly as from a terminal; when it ends the library comes
// back, with a box in the interface language first when it could not start.
// Returns the process's exit code: 0 once the player closes the library, 1
// when no window can be opened.
int RunGameLibrary(int argc, char** argv, const Options& options, Host& host,
                   ConsoleDiagnostics& diagnostics);
