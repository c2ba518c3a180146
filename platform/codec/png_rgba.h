#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// PNG pictures with an alpha channel, as the asset tools read and write them:
// 8 bits per channel, rows top-down, red green blue alpha.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Reads any PNG libpng understands (palette, grey, 16-bit, with or without
// alpha) and converts it to 8-bit RGBA; a picture without alpha is opaque.
// False with a message in `error` for a missing or damaged file.
// `maxSide`: a wider or taller picture is refused before any of it is
// allocated (16384 at most).
bool ReadPngRgba(const std::string& path, RgbaPicture& out, std::string& error,
                 uint32_t maxSide = 16384);

// The same for the bytes of a PNG file in memory (a snapshot's thumbnail).
bool DecodePngRgba(std::span<const uint8_t> bytes, RgbaPicture& out, std::string& error);

// Writes the picture as an RGBA PNG. False when the file cannot be written.
bool WritePngRgba(const std::string& path, const RgbaPicture& picture);
