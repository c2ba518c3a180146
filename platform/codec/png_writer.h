#pragma once
#include <cstdint>
#include <string>

// Writes an RGB picture (8 bits per channel, rows top-down, width * 3 bytes
// per row) as a PNG file. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb);

// The same for rows of red green blue alpha (width * 4 bytes per row).
bool WritePngWithAlpha(const std::string& path, int width, int height, const uint8_t* rgba);
