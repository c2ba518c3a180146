#include "gfx/bitmap.h"

#include <cstring>

#include "vm/tpw.h"

namespace {

uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// The header fields the picture build reads, checked against the entry.
struct ImageLayout {
    uint32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    size_t tableOffset = 0;   // first colour-table entry
    uint32_t tableCount = 0;  // entries in the table
    size_t pixelOffset = 0;   // first pixel row (the bottom one)
    size_t rowBytes = 0;      // padded row length in the entry
    bool hasMask = false;
    size_t maskOffset = 0;
};

// Every size and offset is checked before a byte is copied: a damaged entry
// must leave an empty bitmap, never a read outside the entry.
bool ReadLayout(std::span<const uint8_t> e, ImageLayout& out) {
    if (e.size() < kFileHeaderSize + kInfoHeaderSize) return false;
    uint32_t bfSize = U32(e, 2);
    uint16_t reserved1 = U16(e, 6);
    uint32_t biSize = U32(e, 14);
    // The old 12-byte core header is refused; larger headers (V4, V5) keep the
    // first 40 bytes' meaning and put the table after themselves.
    if (biSize < kInfoHeaderSize || biSize > e.size() - kFileHeaderSize) return false;
    int32_t w = int32_t(U32(e, 18));
    int32_t h = int32_t(U32(e, 22));
    uint16_t bits = U16(e, 28);
    uint32_t compression = U32(e, 30);
    uint32_t sizeImage = U32(e, 34);
    uint32_t clrUsed = U32(e, 46);
    // Positive height only: the pixel operations and the mask plane are bottom-up.
    if (w <= 0 || h <= 0) return false;
    if (uint32_t(w) > kMaxBitmapSide || uint32_t(h) > kMaxBitmapSide) return false;
    if (uint64_t(w) * uint64_t(h) > kMaxBitmapPixels) return false;
    if (compression != 0) return false;
    if (bits != 24 && bits != 8 && bits != 4 && bits != 1) return false;
    if (clrUsed == 0 && bits <= 8) clrUsed = 1u << bits;
    if (clrUsed > 256) return false;

    out.width = uint32_t(w);
    out.height = uint32_t(h);
    out.bitCount = bits;
    out.tableOffset = kFileHeaderSize + biSize;
    out.tableCount = clrUsed;
    uint64_t pixelOffset = uint64_t(out.tableOffset) + uint64_t(clrUsed) * 4;
    uint64_t rowBytes = ((uint64_t(bits) * out.width + 31) / 32) * 4;
    uint64_t needed = rowBytes * out.height;
    // A stated image size must hold every row; 0 means "compute it".
    if (sizeImage != 0 && sizeImage < needed) return false;
    if (!RangeInside(pixelOffset, needed, e.size())) return false;
    out.pixelOffset = size_t(pixelOffset);
    out.rowBytes = size_t(rowBytes);

    out.hasMask = reserved1 == 1;
    if (out.hasMask) {
        if (!RangeInside(bfSize, uint64_t(out.width) * out.height, e.size())) return false;
        out.maskOffset = bfSize;
    }
    return true;
}

}  // namespace

bool Bitmap::CreateBlank(uint16_t w, uint16_t h, bool withMask) {
    pixels.clear();
    mask.clear();
    width = height = 0;
    pixelCount = 0;
    stride = 0;
    if (w == 0 || h == 0 || w > kMaxBitmapSide || h > kMaxBitmapSide ||
        uint64_t(w) * h > kMaxBitmapPixels)
        return false;
    width = w;
    height = h;
    pixelCount = uint32_t(w) * h;
    stride = int(w) * 3;
    pixels.assign(size_t(stride) * h, 0);
    if (withMask) mask.assign(pixelCount, 255);
    return true;
}

bool Bitmap::BuildFromImage(std::span<const uint8_t> e) {
    pixels.clear();
    mask.clear();
    width = height = 0;
    pixelCount = 0;
    stride = 0;
    ImageLayout l;
    if (!ReadLayout(e, l)) return false;
    // The entry is still held while the picture is built from it.
    uint64_t planes = uint64_t(l.width) * l.height * (l.hasMask ? 4 : 3);
    if (!Within(e.size() + planes)) return false;

    width = uint16_t(l.width);
    height = uint16_t(l.height);
    pixelCount = l.width * l.height;
    stride = int(l.width) * 3;
    pixels.assign(size_t(stride) * l.height, 0);

    if (l.bitCount == 24) {
        for (uint32_t row = 0; row < l.height; ++row)
            std::memcpy(pixels.data() + size_t(row) * size_t(stride),
                        e.data() + l.pixelOffset + row * l.rowBytes, size_t(stride));
    } else {
        // Palette images become 24-bit pictures once, at load, so every pixel
        // operation sees one layout. Indices beyond the table read as black.
        std::array<std::array<uint8_t, 3>, 256> table{};
        for (uint32_t i = 0; i < l.tableCount; ++i) {
            const uint8_t* q = e.data() + l.tableOffset + size_t(i) * 4;  // blue green red 0
            table[i] = {q[0], q[1], q[2]};
        }
        const uint32_t perByte = 8u / l.bitCount;
        const uint8_t valueMask = uint8_t((1u << l.bitCount) - 1);
        for (uint32_t row = 0; row < l.height; ++row) {
            const uint8_t* src = e.data() + l.pixelOffset + row * l.rowBytes;
            uint8_t* dst = pixels.data() + size_t(row) * size_t(stride);
            for (uint32_t x = 0; x < l.width; ++x) {
                uint32_t shift = 8 - l.bitCount * (x % perByte + 1);
                uint8_t index = uint8_t(src[x / perByte] >> shift) & valueMask;
                std::memcpy(dst + size_t(x) * 3, table[index].data(), 3);
            }
        }
    }
    if (l.hasMask)
        mask.assign(e.begin() + ptrdiff_t(l.maskOffset),
                    e.begin() + ptrdiff_t(l.maskOffset + pixelCount));
    return true;
}

bool Bitmap::AfterLoad() {
    if (!Within(bytes.size() + TpwUnpackedSize(bytes))) {
        bytes.clear();
        return false;
    }
    if (auto unpacked = UnpackTpw(bytes)) bytes = std::move(*unpacked);
    BuildFromImage(bytes);
    if (overAllowance) {
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    // The picture keeps its own copies of pixels and mask; the entry is not needed again.
    bytes.clear();
    bytes.shrink_to_fit();
    return true;
}
