#pragma once
// The files of a game that fails to start: game.ini with `iniLine` as its
// first line (empty: an empty file) and, when `archiveBytes` is given, a
// bad.arc of those four bytes.
#include <string>

#include "tests/support/e2e.h"

inline void WriteStartupFiles(GameFolder& game, const std::string& iniLine,
                              const char* archiveBytes) {
    if (iniLine.empty())
        game.WriteFile("game.ini", "");
    else
        game.WriteFile("game.ini", iniLine + "\r\n");
    if (archiveBytes) game.WriteFile("bad.arc", std::string(archiveBytes, 4));
}
