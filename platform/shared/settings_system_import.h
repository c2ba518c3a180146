#pragma once
// `--import-reg HKCU`: the values the original program wrote into the system's
// own registry (below HKEY_CURRENT_USER\Software\Ovra\), for a player moving
// from it on Windows. Other systems have no such registry.
#include <string>
#include <string_view>

#include "platform/settings_store.h"

// True when `name` names the system's registry rather than a file.
bool NamesSystemRegistry(std::string_view name);
// Takes every value below the engine's base key into the store, strings
// converted into the game's code page as the ANSI calls gave them to the
// original program. The number of values, or -1 with `error` set.
int ImportSystemRegistry(SettingsStore& store, int codepage, std::string& error);
