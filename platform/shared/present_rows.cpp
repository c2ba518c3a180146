#include "platform/shared/present_rows.h"

#include <algorithm>

// The conversions are byte shuffles: with SSSE3 (picked at run time) one
// instruction converts five pixels to RGB or four to words; otherwise plain loops.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PRESENT_SSSE3 1
#endif

namespace {

// The smallest t >= 0 with start + floor(t * size / target) >= p.
int FirstShowing(int p, int start, int size, int target) {
    const int64_t d = int64_t(p) - start;
    if (d <= 0) return 0;
    return int((d * target + size - 1) / size);
}

}  // namespace

void DisplaySpanOf(int from, int to, int start, int size, int target, int& first, int& end) {
    first = end = 0;
    if (size <= 0 || target <= 0 || to <= from) return;
    first = std::min(FirstShowing(from, start, size, target), target);
    end = std::min(FirstShowing(to, start, size, target), target);
}

DisplayArea ChangedArea(const PictureRect& changed, const ViewRect& view, int tw, int th) {
    DisplayArea a;
    DisplaySpanOf(changed.left, changed.right, view.x, view.width, tw, a.x0, a.x1);
    DisplaySpanOf(changed.top, changed.bottom, view.y, view.height, th, a.y0, a.y1);
    return a;
}

namespace {

void BgrToRgbPlain(uint8_t* __restrict out, const uint8_t* __restrict in, int n) {
    for (int j = 0; j < n; ++j) {
        out[3 * j] = in[3 * j + 2];
        out[3 * j + 1] = in[3 * j + 1];
        out[3 * j + 2] = in[3 * j];
    }
}

void BgrToArgbPlain(uint32_t* __restrict out, const uint8_t* __restrict in, int n) {
    for (int j = 0; j < n; ++j)
        out[j] =
            0xFF000000u | uint32_t(in[3 * j + 2]) << 16 | uint32_t(in[3 * j + 1]) << 8 | in[3 * j];
}

#ifdef PRESENT_SSSE3
// Five pixels a step: each 16-byte load holds them in its first 15 bytes,
// and each store's 16th byte is written again by the next step. The loop
// stops while 16 bytes remain on both sides, so nothing outside the rows is touched.
__attribute__((target("ssse3"))) void BgrToRgbSsse3(uint8_t* out, const uint8_t* in, int n) {
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int j = 0;
    for (; j + 6 <= n; j += 5, in += 15, out += 15)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), swap));
    BgrToRgbPlain(out, in, n - j);
}

// Four pixels a step from a 16-byte load whose last 4 bytes are the next pixels'.
__attribute__((target("ssse3"))) void BgrToArgbSsse3(uint32_t* out, const uint8_t* in, int n) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    int j = 0;
    for (; j + 6 <= n; j += 4, in += 12, out += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_or_si128(_mm_shuffle_epi8(v, spread), alpha));
    }
    BgrToArgbPlain(out, in, n - j);
}

bool HaveSsse3() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return have;
}
#endif

}  // namespace

void BgrToRgbRow(uint8_t* out, const uint8_t* in, int n) {
#ifdef PRESENT_SSSE3
    if (HaveSsse3()) return BgrToRgbSsse3(out, in, n);
#endif
    BgrToRgbPlain(out, in, n);
}

void BgrToArgbRow(uint32_t* out, const uint8_t* in, int n) {
#ifdef PRESENT_SSSE3
    if (HaveSsse3()) return BgrToArgbSsse3(out, in, n);
#endif
    BgrToArgbPlain(out, in, n);
}
