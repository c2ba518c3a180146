/*
 * Wraps LZ4 block compression and zlib's CRC-32 for byte buffers held in memory. A packed block
 * does not carry its unpacked length, so whoever stores one must keep that size beside it and hand
 * it to UnpackFast.
 */
#include "platform/codec/fast_pack.h"

#include <lz4.h>
#include <zlib.h>

#include <climits>

size_t PackFastInto(std::span<const uint8_t> in, std::vector<uint8_t>& scratch) {
    if (in.size() > size_t(LZ4_MAX_INPUT_SIZE)) return 0;
    const size_t bound = size_t(LZ4_compressBound(int(in.size())));
    if (scratch.size() < bound) scratch.resize(bound);
    int n =
        LZ4_compress_default(reinterpret_cast<const char*>(in.data()),
                             reinterpret_cast<char*>(scratch.data()), int(in.size()), int(bound));
    return n > 0 ? size_t(n) : 0;
}

std::vector<uint8_t> PackFast(std::span<const uint8_t> in) {
    std::vector<uint8_t> out;
    // The call runs before the resize: it grows out to LZ4's worst-case bound, then the resize
    // cuts it to the packed length, or to empty on failure.
    out.resize(PackFastInto(in, out));
    return out;
}

bool UnpackFast(std::span<const uint8_t> in, uint32_t size, std::vector<uint8_t>& out) {
    out.clear();
    if (in.size() > size_t(INT_MAX) || size > uint32_t(LZ4_MAX_INPUT_SIZE)) return false;
    out.resize(size);
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(in.data()),
                                reinterpret_cast<char*>(out.data()), int(in.size()), int(size));
    if (n < 0 || uint32_t(n) != size) {
        out.clear();
        return false;
    }
    return true;
}

uint32_t Crc32Of(std::span<const uint8_t> in) {
    return uint32_t(crc32(0L, in.data(), uInt(in.size())));
}
