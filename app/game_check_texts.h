#pragma once
#include <optional>
#include <string>

#include "app/game_check.h"
#include "app/player/startup_failure.h"
#include "app/player/ui_texts.h"

// A game's problem in the player's words (UTF-8, the interface language), in
// the same sentences a start-up failure is told with (DescribeStartupFailure).
// `shown` is the folder or .ini as the player named or chose it.

// The start-up failure that CheckGame's problem is; none when its files look right.
std::optional<StartupFailure> StartupFailureOf(const GameCheck& check, const std::string& shown);
// What is wrong and what to do, on one line (the folder browser's refusal).
std::string GameProblemLine(UiLanguage language, const GameCheck& check, const std::string& shown);

// The box after a game started from the library failed to start: the cause
// from a fresh look at its files (a game whose files look right failed for a
// reason only the terminal's lines tell), then what to do.
std::string StartFailureBoxText(UiLanguage language, const GameCheck& check,
                                const std::string& iniPath, const std::string& title);
