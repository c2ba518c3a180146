#pragma once
// Reads the PNG pictures the headless engine writes (--screenshot), for tests
// that check what the player would see.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top-down, 3 bytes red green blue per pixel
    // Red, green, blue of pixel (x, y), y counted from the top.
    std::array<uint8_t, 3> At(int x, int y) const {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

// The picture of a PNG file as 8-bit RGB; none when the file is missing or not a PNG.
std::optional<RgbImage> ReadPng(const std::string& path);
