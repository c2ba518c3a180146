#pragma once
#include "app/backend.h"
#include "app/console_diagnostics.h"
#include "app/options.h"
#include "app/player/ui_texts.h"
#include "script/game_location.h"

// The process after the command line: start the game, run the message loop,
// close the system. Returns the exit code: 0 after a normal end, 1 after
// a start-up failure, 2 after a script error ended the game. `diagnostics`
// takes the English lines of every box and failure; `codepageNote` is said at
// start-up (see Startup).
int RunGame(const Options& options, const GameLocation& game, Backend& backend,
            ConsoleDiagnostics& diagnostics, const std::string& codepageNote = {});

// The interface language: --ui-language, else the preference (merged into the
// options), else the locale's variables.
UiLanguage UiLanguageOf(const Options& options);
