#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

// Row kernels of the blit family. Every pointer addresses one clipped row of
// n pixels (3n bytes, blue green red) and the rows never overlap; the callers
// clip once per rectangle, so nothing here checks a position.

// dst gets n bytes of src (two rows of different bitmaps). The WebAssembly
// build's memcpy of a few dozen bytes is a call and a byte loop; 16-byte
// vectors (the last one overlapping the others) and overlapping words copy
// such a row in a few loads and stores.
inline void CopyRowBytes(uint8_t* __restrict dst, const uint8_t* __restrict src, size_t n) {
#ifdef __wasm_simd128__
    const auto copy16 = [&](size_t at) { wasm_v128_store(dst + at, wasm_v128_load(src + at)); };
    if (n >= 16) {
        // 64 bytes a turn while more than 64 are left, then the last 16 to 64
        // in two or four vectors that may overlap each other and what came
        // before: a row of up to 64 bytes (a glyph cell's) takes no turn of a
        // loop, and the browser's loops cost a check on every turn.
        size_t at = 0;
        for (; at + 64 < n; at += 64)
            for (size_t k = 0; k < 64; k += 16) copy16(at + k);
        if (at > 0) at = n - 64;
        const size_t rest = n - at;
        copy16(at);
        if (rest > 32) {
            copy16(at + 16);
            copy16(n - 32);
        }
        copy16(n - 16);
        return;
    }
    const auto ends = [&](auto word) {
        std::memcpy(&word, src, sizeof word);
        decltype(word) last;
        std::memcpy(&last, src + n - sizeof word, sizeof word);
        std::memcpy(dst, &word, sizeof word);
        std::memcpy(dst + n - sizeof word, &last, sizeof word);
    };
    if (n >= 8)
        ends(uint64_t{});
    else if (n >= 4)
        ends(uint32_t{});
    else
        for (size_t i = 0; i < n; ++i) dst[i] = src[i];
#else
    std::memcpy(dst, src, n);
#endif
}

// weights gets min(mask[j], cap) for each of the three bytes of pixel j.
void ExpandMaskWeights(uint8_t* weights, const uint8_t* mask, int n, uint8_t cap);
// keep gets 0xFF for each byte of a pixel whose three bytes equal key, else 0.
void MarkKeyPixels(uint8_t* keep, const uint8_t* src, int n, const std::array<uint8_t, 3>& key);
// weights[k] becomes 0 where keep[k] is set: a key pixel is never drawn.
void DropKeptWeights(uint8_t* weights, const uint8_t* keep, int bytes);
// dst[k] = dst[k] + floor((src[k] - dst[k]) * weights[k] / 256), the blend of
// one channel with weights 0 to 255; weight 0 leaves the byte as it was.
void BlendBytes(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int bytes);
// dst[k] stays where keep[k] is set and takes src[k] elsewhere.
void SelectBytes(uint8_t* dst, const uint8_t* src, const uint8_t* keep, int bytes);

// Calls f(begin, end) for the stretches of a mask row that can hold a nonzero
// byte; runs of at least eight zero bytes between them are left out, since a
// zero mask byte never changes the destination.
template <class F>
void ForCoveredSpans(const uint8_t* mask, int n, F&& f) {
    auto zeroWord = [mask](int j) {
        uint64_t w;
        std::memcpy(&w, mask + j, sizeof w);
        return w == 0;
    };
    int j = 0;
    while (j < n) {
        while (j + 8 <= n && zeroWord(j)) j += 8;
        while (j < n && mask[j] == 0) ++j;
        if (j >= n) return;
        const int begin = j;
        while (j + 8 <= n && !zeroWord(j)) j += 8;
        const int end = j + 8 <= n ? j : n;
        f(begin, end);
        j = end;
    }
}
