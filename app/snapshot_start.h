#pragma once
#include <string>
#include <string_view>

#include "app/game_location.h"

struct Machine;

// --restore: the usual start-up (the .ini and the script archive, so the game
// can be checked), then the snapshot in place of entry 0. A damaged or foreign
// snapshot shows its box and a stderr line; the result is then false.
bool StartFromSnapshot(Machine& m, const GameLocation& game, std::string_view note,
                       const std::string& path);

// Restores a snapshot into a running machine between two frames. On failure
// the box and the stderr line are shown and the game goes on untouched.
bool RestoreRunning(Machine& m, const GameLocation& game, const std::string& path);
