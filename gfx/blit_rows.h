#pragma once
#include <array>
#include <cstdint>
#include <cstring>

// Row kernels of the blit family. Every pointer addresses one clipped row of
// n pixels (3n bytes, blue green red) and the rows never overlap; the callers
// clip once per rectangle, so nothing here checks a position.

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
