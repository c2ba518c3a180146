#pragma once
#include <string>
#include <string_view>

#include "platform/settings_store.h"

// Takes the values a game kept under Wine into the settings store: every key of
// a Wine `user.reg` file below Software\Ovra\ (the engine's base key; nothing
// else is read). Strings are converted from Wine's Unicode into the game's code
// page, as the ANSI registry calls gave them to the original engine. Returns
// the number of values imported, or -1 with `error` set when the file is not a
// Wine registry file or a line of it cannot be read.
int ImportWineRegistry(std::string_view text, SettingsStore& store, int codepage,
                       std::string& error);
int ImportWineRegistryFile(const std::string& path, SettingsStore& store, int codepage,
                           std::string& error);
