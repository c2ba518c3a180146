#pragma once
#include <cstdint>
#include <string_view>

struct Machine;

// Creates the window and the devices when the first script asks (OpenSystem).
// False when the system is open already, or the window or the display cannot
// be set up; what was made then stays for SystemClose.
bool SystemOpen(Machine& m, bool fullScreen, uint16_t width, uint16_t height,
                uint8_t imageArchiveCount, uint8_t bitmapSlotCount, std::string_view discLabel);
// Releases everything SystemOpen made, in the engine's order; nothing when it never ran.
void SystemClose(Machine& m);
bool SystemIsOpen(Machine& m);
