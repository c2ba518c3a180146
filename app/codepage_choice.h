#pragma once
#include <string>

#include "platform/host.h"
#include "script/game_location.h"

// The code page of a game started without --codepage: the one the inline
// texts of its script archive (the .ini's first line) are written in, 936
// when they do not say. `note` gets the one line that tells the player what
// was chosen and why; it stays empty when the archive cannot be read (the
// start-up then says which file is missing).
// The archive is read through `host`, as the engine reads it.
int DetectGameCodepage(const GameLocation& game, Host& host, std::string& note);
