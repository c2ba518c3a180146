#include "gfx/blit_rows.h"

// The loops are written so that the compiler turns them into vector code. The
// stride-3 loops (one mask byte or one key test per 3 bytes) need a byte
// shuffle, which baseline x86-64 lacks; on x86-64 each kernel is also built
// for SSSE3 and picked at load time, everywhere else the plain build serves.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define ROW_KERNEL __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define ROW_KERNEL
#endif

ROW_KERNEL void ExpandMaskWeights(uint8_t* __restrict weights, const uint8_t* __restrict mask,
                                  int n, uint8_t cap) {
    for (int j = 0; j < n; ++j) {
        const uint8_t w = mask[j] < cap ? mask[j] : cap;
        weights[3 * j] = w;
        weights[3 * j + 1] = w;
        weights[3 * j + 2] = w;
    }
}

ROW_KERNEL void MarkKeyPixels(uint8_t* __restrict keep, const uint8_t* __restrict src, int n,
                              const std::array<uint8_t, 3>& key) {
    const uint8_t k0 = key[0], k1 = key[1], k2 = key[2];
    for (int j = 0; j < n; ++j) {
        const uint8_t same =
            uint8_t((src[3 * j] == k0) & (src[3 * j + 1] == k1) & (src[3 * j + 2] == k2));
        const uint8_t v = uint8_t(-same);
        keep[3 * j] = v;
        keep[3 * j + 1] = v;
        keep[3 * j + 2] = v;
    }
}

ROW_KERNEL void DropKeptWeights(uint8_t* __restrict weights, const uint8_t* __restrict keep,
                                int bytes) {
    for (int k = 0; k < bytes; ++k) weights[k] = uint8_t(weights[k] & ~keep[k]);
}

// Only bits 8-15 of the 16-bit product of the difference and the weight reach
// the byte: that is the floor of the signed product over 256, modulo 256.
ROW_KERNEL void BlendBytes(uint8_t* __restrict dst, const uint8_t* __restrict src,
                           const uint8_t* __restrict weights, int bytes) {
    for (int k = 0; k < bytes; ++k)
        dst[k] = uint8_t(dst[k] + (uint16_t(uint16_t(src[k] - dst[k]) * weights[k]) >> 8));
}

ROW_KERNEL void SelectBytes(uint8_t* __restrict dst, const uint8_t* __restrict src,
                            const uint8_t* __restrict keep, int bytes) {
    for (int k = 0; k < bytes; ++k) dst[k] = uint8_t((dst[k] & keep[k]) | (src[k] & ~keep[k]));
}
