// UnpackTpw on a 1 MiB picture packed by the toolkit's packer, beside zlib's
// inflate of the same picture and a plain memcpy of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tools/lib/tpw_pack.h"
#include "vm/tpw.h"

#if __has_include(<zlib.h>)
#include <zlib.h>
// Also switches on BM_ZlibInflate below, so zlib must be linked whenever its header is found.
#define VOMARIN_HAVE_ZLIB 1
#endif

namespace {

constexpr size_t kSize = size_t(1) << 20;
constexpr int kWidth = 640;
constexpr int kStride = kWidth * 3;

// A game picture: a sky gradient, flat shapes with dark outlines, a textured
// patch, rows bottom-up in blue green red.
std::vector<uint8_t> Picture() {
    std::mt19937 rng(42);
    std::vector<uint8_t> b(kSize);
    // 546 whole rows fit in 1048576 bytes, and the + 1 adds a partial row of 85 pixels. The break
    // in the loop ends it, leaving the last byte 0.
    const int height = int(kSize / kStride) + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            size_t at = size_t(y) * kStride + size_t(x) * 3;
            if (at + 3 > kSize) break;
            uint8_t px[3] = {uint8_t(255 - y / 3), uint8_t(180 - y / 4), uint8_t(90 + y / 5)};
            int dx = x - 320, dy = y - 300;
            int r2 = dx * dx + dy * dy;
            if (r2 < 150 * 150) {
                bool edge = r2 > 147 * 147;
                px[0] = edge ? 20 : 60, px[1] = edge ? 20 : 110, px[2] = edge ? 30 : 230;
                // The parity of the two square numbers picks alternate 40-pixel squares, whose
                // green varies with the row from 92 to 128.
                if (!edge && (x / 40 + y / 40) % 2 == 0) px[1] = uint8_t(110 + dy / 8);
            }
            if (x > 40 && x < 200 && y > 380 && y < 520) {
                // Later tests overwrite earlier ones, so where this patch meets the disc's lower
                // left edge the patch wins.
                px[0] = uint8_t(80 + rng() % 24), px[1] = uint8_t(140 + rng() % 24), px[2] = 60;
            }
            if (y > 100 && y < 140 && x > 400 && x < 600) px[0] = px[1] = px[2] = 250;
            std::memcpy(&b[at], px, 3);
        }
    }
    return b;
}

// Built on the first call and kept for the rest of the run, so every benchmark works on the same
// bytes.
const std::vector<uint8_t>& Data() {
    static const std::vector<uint8_t> data = Picture();
    return data;
}

const std::vector<uint8_t>& Packed() {
    static const std::vector<uint8_t> packed = [] {
        // The row length of 1920 bytes is the only unit handed to the packer; it must stay within
        // 16 bits if kWidth grows.
        const uint16_t units[] = {kStride};
        return PackTpw(Data(), units);
    }();
    return packed;
}

void BM_UnpackTpw(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Packed();
    for (auto _ : state) {
        auto out = UnpackTpw(packed);
        // No test for an empty result is needed here, since kChecked has unpacked the same data
        // before main starts.
        benchmark::DoNotOptimize(out->data());
    }
    // Throughput is measured in unpacked bytes, which puts all three benchmarks on one scale.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.counters["packed_bytes"] = double(packed.size());
}
BENCHMARK(BM_UnpackTpw);

#ifdef VOMARIN_HAVE_ZLIB
void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data();
    uLongf packedSize = compressBound(uLong(data.size()));
    std::vector<uint8_t> packed(packedSize);
    // On return packedSize holds the real compressed length instead of the capacity, hence the
    // resize.
    compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(packedSize);
    for (auto _ : state) {
        // Allocated per run like UnpackTpw's result, so both pay for their buffer.
        std::vector<uint8_t> out(data.size());
        // Both the capacity going in and the length coming out, so it has to be reset for each
        // pass.
        uLongf outSize = uLongf(out.size());
        uncompress(out.data(), &outSize, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.counters["packed_bytes"] = double(packed.size());
}
BENCHMARK(BM_ZlibInflate);
#endif

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state) {
        // The allocation and zero fill are timed along with the copy, as they are in the zlib
        // loop.
        std::vector<uint8_t> out(data.size());
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_Memcpy);

// The packer must give back the picture, or the figures mean nothing.
const bool kChecked = [] {
    // An empty result is tested first, so the comparison never dereferences one.
    auto out = UnpackTpw(Packed());
    if (!out || *out != Data()) std::abort();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
