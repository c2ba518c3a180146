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

// A restore in the window the player has (the desktop's): the window, its
// place, its full-screen state and focus stay, and only the engine's state
// behind it is made again. SystemKeepsWindowFor says whether the open window
// and display can take a system of this size; SystemCloseBehindWindow then
// releases what SystemClose would except the window and the display, and
// SystemReopenBehindWindow makes it again as SystemOpen would.
bool SystemKeepsWindowFor(Machine& m, uint16_t width, uint16_t height);
void SystemCloseBehindWindow(Machine& m);
void SystemReopenBehindWindow(Machine& m, uint8_t imageArchiveCount, uint8_t bitmapSlotCount,
                              std::string_view discLabel);
