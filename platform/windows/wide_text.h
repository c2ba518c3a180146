#pragma once
// Names cross into the Windows API as UTF-16: the engine's paths are UTF-8
// (the game's own names are converted from its code page before they get
// here), so no path depends on the system's ANSI code page.
#include <string>
#include <string_view>

std::wstring WideOf(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);
// A full path in the form that passes the old 260-character limit
// ("\\?\C:\..." or "\\?\UNC\server\..."), '/' turned into '\'.
std::wstring LongPathOf(std::string_view utf8);
// A device name (CON, NUL, COM1, ...) as the last component, or a name in the
// device namespace (\\.\pipe\x): opened by its own name, never as a file.
bool NamesWindowsDevice(const std::string& path);
// errno's value for the last Windows error, for the callers' messages.
int ErrnoOfLastError();
