#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes an RGB picture (8 bits per channel, rows top-down, width * 3 bytes
// per row) as a PNG file. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb);

// The same for rows of red green blue alpha (width * 4 bytes per row).
bool WritePngWithAlpha(const std::string& path, int width, int height, const uint8_t* rgba);

// The RGBA picture as the bytes of a PNG file, encoded as files are; empty
// when it cannot be encoded.
std::vector<uint8_t> EncodePngWithAlpha(int width, int height, const uint8_t* rgba);

// The same RGB picture as the bytes of a PNG file, encoded quickly rather than
// small (a snapshot's thumbnail); empty when it cannot be encoded.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgb);
