#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Writes TPW data that the engine's UnpackTpw reads back byte for byte.

// "TPW", method 0 and the bytes as they are.
std::vector<uint8_t> StoreTpw(std::span<const uint8_t> data);
// Packed with one distance unit (1-65535): literals, runs of one, two and
// three bytes in their short and long forms, and copies at the four unit
// distances with the 0-63 shift. Data above 4 GiB cannot be described by
// the header and gives an empty result.
std::vector<uint8_t> PackTpwWithUnit(std::span<const uint8_t> data, uint16_t unit);
// The smallest of: packed with each unit of 1-4, 64 (whose copies reach every
// distance of 1-256) and `extraUnits` (the row stride of a picture, say), and stored.
std::vector<uint8_t> PackTpw(std::span<const uint8_t> data,
                             std::span<const uint16_t> extraUnits = {});
// The row stride of a 24-bit BMP file ("BM" header), 0 for anything else;
// the unit that lets copies take the row above.
uint16_t BmpRowStride(std::span<const uint8_t> data);
