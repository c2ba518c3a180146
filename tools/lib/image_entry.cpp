/*
 * Converts between RGBA pixels and image entries. BuildImageEntry writes the headers, the padded
 * colour rows and an optional mask plane into one buffer; DecodeImageEntry unpacks if needed, lets
 * Bitmap parse the bytes and copies the pixels out. Both sides swap red and blue, and rows are
 * top-down outside the entry.
 */
#include "tools/lib/image_entry.h"

#include "gfx/bitmap.h"
#include "vm/tpw.h"

#include <algorithm>

namespace {

// Both writers store the low byte first, as BMP headers require, and expect the buffer to be large
// enough.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

constexpr uint32_t kHeaders = 14 + 40;
// The engine refuses sides beyond this (a damaged header); so does the tool.
constexpr int kMaxSide = 16384;

}  // namespace

std::vector<uint8_t> BuildImageEntry(int width, int height, std::span<const uint8_t> rgba,
                                     MaskChoice mask) {
    // The side limit also keeps the sizes within the 32-bit header fields: 16384 by 16384 pixels
    // take about 805 million bytes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
    const size_t w = size_t(width), h = size_t(height);
    if (rgba.size() != w * h * 4) return {};
    bool withMask = mask == MaskChoice::Always;
    if (mask == MaskChoice::Auto)
        for (size_t i = 3; i < rgba.size() && !withMask; i += 4) withMask = rgba[i] != 255;

    // Rows are padded to a multiple of 4: a width of 5 gives 15 bytes, rounded up to 16. With 2
    // rows the file part is 54 + 32 = 86 bytes, and a mask adds 10 more from offset 86.
    const size_t rowBytes = (w * 3 + 3) & ~size_t(3);
    const size_t fileSize = kHeaders + rowBytes * h;
    // Zero filling supplies the row padding and the header fields not set below, such as
    // compression 0 for plain pixels.
    std::vector<uint8_t> e(fileSize + (withMask ? w * h : 0), 0);
    e[0] = 'B';
    e[1] = 'M';
    Put32(e, 2, uint32_t(fileSize));
    Put16(e, 6, withMask ? 1 : 0);  // bfReserved1: the mask plane follows
    Put32(e, 10, kHeaders);
    Put32(e, 14, 40);
    Put32(e, 18, uint32_t(width));
    Put32(e, 22, uint32_t(height));  // positive: bottom-up rows
    Put16(e, 26, 1);
    Put16(e, 28, 24);
    Put32(e, 34, uint32_t(rowBytes * h));
    Put32(e, 38, 2835);  // 72 dpi, as paint programs write it
    Put32(e, 42, 2835);

    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = rgba.data() + y * w * 4;
        const size_t row = h - 1 - y;  // bottom-up
        uint8_t* dst = e.data() + kHeaders + row * rowBytes;
        for (size_t x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 4 + 2];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4];
        }
        if (withMask) {
            uint8_t* m = e.data() + fileSize + row * w;
            for (size_t x = 0; x < w; ++x) m[x] = src[x * 4 + 3];
        }
    }
    return e;
}

std::optional<DecodedImage> DecodeImageEntry(std::span<const uint8_t> entry) {
    std::vector<uint8_t> bytes(entry.begin(), entry.end());
    // Without an unpacked result the bytes are used as they came.
    if (std::optional<std::vector<uint8_t>> unpacked = UnpackTpw(bytes))
        bytes = std::move(*unpacked);
    Bitmap picture;
    if (!picture.BuildFromImage(bytes)) return std::nullopt;
    DecodedImage out;
    out.width = picture.width;
    out.height = picture.height;
    out.hasMask = picture.HasMask();
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    uint8_t* q = out.rgba.data();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x, q += 4) {
            const uint8_t* p = picture.PixelAt(x, y);  // blue green red
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            // The mask is read just when there is one; otherwise the pixel is opaque.
            q[3] = out.hasMask ? *picture.MaskAt(x, y) : 255;
        }
    return out;
}
