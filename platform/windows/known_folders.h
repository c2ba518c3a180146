#pragma once
// The user's folders as Windows names them (in UTF-8, '/' separators, no
// trailing '/'): %APPDATA% for settings, %LOCALAPPDATA% for per-game data,
// Pictures for screenshots. Empty when the system has none.
#include <string>

std::string RoamingAppDataFolder();
std::string LocalAppDataFolder();
std::string PicturesFolder();
// Makes `folder` and every missing folder above it; true when it is a folder then.
bool MakeFolders(const std::string& folder);
