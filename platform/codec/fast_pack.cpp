/*
 * Packs bytes into an LZ4 block and back, and computes checksums; the block carries no length of
 * its own, so a caller must keep the unpacked size and hand it to UnpackFast.
 */
#include "platform/codec/fast_pack.h"

#include <lz4.h>
#include <zlib.h>

#include <climits>

std::vector<uint8_t> PackFast(std::span<const uint8_t> in) {
    if (in.size() > size_t(LZ4_MAX_INPUT_SIZE)) return {};
    // LZ4_compressBound is the worst case for data that does not shrink, so the call has room for
    // any input.
    std::vector<uint8_t> out(size_t(LZ4_compressBound(int(in.size()))));
    int n =
        LZ4_compress_default(reinterpret_cast<const char*>(in.data()),
                             reinterpret_cast<char*>(out.data()), int(in.size()), int(out.size()));
    if (n <= 0) return {};
    out.resize(size_t(n));
    return out;
}

bool UnpackFast(std::span<const uint8_t> in, uint32_t size, std::vector<uint8_t>& out) {
    out.clear();
    if (in.size() > size_t(INT_MAX) || size > uint32_t(LZ4_MAX_INPUT_SIZE)) return false;
    out.resize(size);
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(in.data()),
                                reinterpret_cast<char*>(out.data()), int(in.size()), int(size));
    // A block that decodes without error but comes out short fails too.
    if (n < 0 || uint32_t(n) != size) {
        out.clear();
        return false;
    }
    return true;
}

uint32_t Crc32Of(std::span<const uint8_t> in) {
    return uint32_t(crc32(0L, in.data(), uInt(in.size())));
}
