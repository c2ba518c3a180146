#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vm/data_block.h"

// A 24-bit picture with an optional 8-bit mask plane and the per-bitmap settings
// the pixel operations, transitions and text drawing read.
//
// Pixels are one engine-owned buffer: rows bottom-up, bytes blue green red,
// `stride` bytes per row for every operation (loads repack the padded rows of
// image entries). The mask plane has one byte per pixel, rows bottom-up, no padding.
class Bitmap : public DataBlock {
public:
    // Unpacks TPW data like a PackedBlock, then builds the picture from the
    // image entry. A refused image leaves the bitmap without pixels.
    bool AfterLoad() override;
    // A black bitmap, with a mask plane full of 255 when withMask is set.
    bool CreateBlank(uint16_t w, uint16_t h, bool withMask);
    // Builds the picture from a whole image entry; false (and no pixels) when
    // the entry is refused.
    bool BuildFromImage(std::span<const uint8_t> entry);

    bool HasPixels() const { return !pixels.empty(); }
    bool HasMask() const { return !mask.empty(); }
    // Pixel (x, y) with y counted from the top; the caller has checked the position.
    uint8_t* PixelAt(int x, int y) {
        return pixels.data() + size_t(height - 1 - y) * size_t(stride) + size_t(x) * 3;
    }
    const uint8_t* PixelAt(int x, int y) const {
        return pixels.data() + size_t(height - 1 - y) * size_t(stride) + size_t(x) * 3;
    }
    uint8_t* MaskAt(int x, int y) {
        return mask.data() + size_t(height - 1 - y) * size_t(width) + size_t(x);
    }
    const uint8_t* MaskAt(int x, int y) const {
        return mask.data() + size_t(height - 1 - y) * size_t(width) + size_t(x);
    }

    // Transition state (the destination bitmap of a running wipe holds it).
    uint32_t wipeTimer = 0;
    int wipeKind = 0;
    int wipeStep = 0;
    std::array<uint16_t, 3> glyphTint{};
    uint8_t glyphFlag = 0;

    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;  // empty when the bitmap has no mask plane
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t pixelCount = 0;
    int stride = 0;  // bytes per pixel row: width * 3

    uint8_t keyEnabled = 0;
    std::array<uint8_t, 3> keyColor{};  // pixel bytes 0, 1, 2 (blue, green, red)
    uint8_t replaceEnabled = 0;
    std::array<uint8_t, 3> replaceFrom{};
    std::array<uint8_t, 3> replaceTo{};
    int32_t opacityLevel = -1;  // negative: off
    uint8_t smoothText = 1;
    int32_t wipeSpeed = 100;  // milliseconds between transition steps
    uint8_t textStyle = 0;
    uint32_t textColor = 0x00FFFFFF;
    uint32_t backColor = 0;
    uint32_t shadowColor = 0;
    int16_t shadowDx = 1, shadowDy = 1;
    int16_t marginX = 0, marginY = 0;
    int16_t cursorX = 0, cursorY = 0;
    int16_t lineStep = 0;

    // Set when a transition starts. wipeSource is only read while the wipe runs;
    // the slot table stops the wipe before it frees or replaces either bitmap.
    Bitmap* wipeSource = nullptr;
    std::array<int, 6> wipeRect{};  // x, y, sourceX, sourceY, width, height
    std::array<uint8_t, 3> wipeColor{};
    uint8_t wipeMaskValue = 0;
};

// The largest picture an image entry or a script may ask for: scripts of this
// engine use screen-sized pictures; anything far beyond is a damaged header.
constexpr uint32_t kMaxBitmapSide = 16384;
constexpr uint64_t kMaxBitmapPixels = uint64_t(8192) * 8192;
