#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Image entries as the engine loads them: a 24-bit uncompressed bottom-up BMP
// file, and, when bfReserved1 is 1, a mask plane at offset bfSize (one byte per
// pixel, rows bottom-up, no padding; 0 transparent, 255 opaque).

enum class MaskChoice {
    Auto,    // a mask plane when any pixel is not fully opaque
    Always,  // a mask plane from the alpha channel
    Never,   // no mask plane; alpha is dropped
};

// `rgba` holds width * height pixels, rows top-down, red green blue alpha.
// Empty when the size is 0 or beyond what an entry can describe.
std::vector<uint8_t> BuildImageEntry(int width, int height, std::span<const uint8_t> rgba,
                                     MaskChoice mask);

// An image entry (TPW data is unpacked first, as the engine does) as the
// engine would show it: width * height RGBA pixels, rows top-down, the mask
// plane as alpha (255 without one). None when the image loader refuses it.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool hasMask = false;
};
std::optional<DecodedImage> DecodeImageEntry(std::span<const uint8_t> entry);
