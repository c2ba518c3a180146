// The fused composition kernels on the rows of one 800 x 600 layer, each set
// (per-pixel rule, baseline vectors, AVX2, and the one the engine chose for
// this processor) side by side with memcpy of the rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/compose_rows.h"

namespace {

constexpr int kW = 800, kH = 600;

struct Rows {
    std::vector<uint8_t> dst, src, mask;
    // src takes its size from dst, which works because dst is declared, and so initialized, first.
    // The colours take 1440000 bytes each at 3 a pixel, the mask 480000.
    Rows() : dst(size_t(kW) * kH * 3), src(dst.size()), mask(size_t(kW) * kH) {
        for (size_t i = 0; i < dst.size(); ++i) {
            dst[i] = uint8_t(i * 7 + i / 2400);
            src[i] = uint8_t(i * 13 + (i >> 5));
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // A ramp along each row from 0 to 254: x = 799 gives 799 * 255 / 800 = 254, so a
                // full 255 does not occur.
                mask[size_t(y) * kW + x] = uint8_t(x * 255 / kW);
                // A quarter of the pixels is key colour.
                if (((x / 16 + y / 16) & 3) == 0) std::memset(&src[(size_t(y) * kW + x) * 3], 0, 3);
            }
    }
};

// The result can be null for set 2, so callers test it before use.
const ComposeKernels* Set(int which) {
    switch (which) {
        case 0:
            return &ScalarComposeKernels();
        case 1:
            return &BaselineComposeKernels();
        case 2:
            return Avx2ComposeKernels();
        default:  // the set the engine draws with
            return &ChosenComposeKernels();
    }
}

void BM_KeyedCopy(benchmark::State& state) {
    const ComposeKernels* k = Set(int(state.range(0)));
    if (!k) return state.SkipWithError("no AVX2");
    // Built once, outside the timed loop. dst is not reset, so later turns work on what earlier
    // ones left.
    Rows r;
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            k->keyedCopy(&r.dst[size_t(y) * kW * 3], &r.src[size_t(y) * kW * 3], kW, {0, 0, 0});
        // Makes the compiler treat the written rows as observed, so it cannot drop the work.
        benchmark::ClobberMemory();
    }
    state.SetLabel(k->name);
    // All three benchmarks count the same 1440000 colour bytes a turn, so their rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 3);
}
BENCHMARK(BM_KeyedCopy)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_MaskedBlend(benchmark::State& state) {
    const ComposeKernels* k = Set(int(state.range(0)));
    if (!k) return state.SkipWithError("no AVX2");
    Rows r;
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            k->maskedBlend(&r.dst[size_t(y) * kW * 3], &r.src[size_t(y) * kW * 3],
                           &r.mask[size_t(y) * kW], kW, 255, state.range(1) != 0, {0, 0, 0});
        benchmark::ClobberMemory();
    }
    state.SetLabel(k->name);
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 3);
}
// Four sets times both values of the flag: eight runs.
BENCHMARK(BM_MaskedBlend)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_MemcpyRows(benchmark::State& state) {
    Rows r;
    for (auto _ : state) {
        // One call for the whole picture, with no key test or mask: a reference for the kernels'
        // rates.
        std::memcpy(r.dst.data(), r.src.data(), r.dst.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 3);
}
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
