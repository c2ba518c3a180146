#include "platform/shared/present_rows.h"

#include <algorithm>

// The conversions are plain loops for the compiler to vectorise; a byte
// shuffle makes them several times faster, so on x86-64 they are also built
// for SSSE3 and AVX2 and the best is picked at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define CONVERT_KERNEL __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define CONVERT_KERNEL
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

CONVERT_KERNEL void BgrToRgbRow(uint8_t* __restrict out, const uint8_t* __restrict in, int n) {
    for (int j = 0; j < n; ++j) {
        out[3 * j] = in[3 * j + 2];
        out[3 * j + 1] = in[3 * j + 1];
        out[3 * j + 2] = in[3 * j];
    }
}

CONVERT_KERNEL void BgrToArgbRow(uint32_t* __restrict out, const uint8_t* __restrict in, int n) {
    for (int j = 0; j < n; ++j)
        out[j] =
            0xFF000000u | uint32_t(in[3 * j + 2]) << 16 | uint32_t(in[3 * j + 1]) << 8 | in[3 * j];
}
