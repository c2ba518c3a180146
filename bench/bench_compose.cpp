// Recomposition of an 800 x 600 picture from four layers: an opaque
// background, a colour-keyed layer, a masked layer and an opacity-blended one.
// Side by side: pixman compositing the same layers with its nearest operators
// (32-bit pixels, alpha in place of the key), and memcpy of one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/compose_scene.h"
#include "platform/headless/headless_screen.h"

#if __has_include(<pixman.h>)
#include <pixman.h>
#define HAVE_PIXMAN 1
#elif __has_include(<pixman-1/pixman.h>)
#include <pixman-1/pixman.h>
#define HAVE_PIXMAN 1
#endif

namespace {

using namespace bench_scene;

// Times ComposeLayers on a prepared Scene, once for the whole picture and once for a small dirty
// rectangle, without presenting the result. Each iteration sets presentState again before the
// call, so all of them ask for the same work. Two references stand beside it: a memcpy of one
// 24-bit frame and, where a pixman header is found, the same kind of layer stack composited by
// pixman. All of them count one item per iteration, so their rates read as frames per second.
void BM_ComposeFull(benchmark::State& state) {
    HeadlessScreen screen;
    Scene s(screen);
    GfxState& g = *s.m->gfx;
    for (auto _ : state) {
        g.presentState = kPresentFull;
        ComposeLayers(*s.m);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // frames
}
BENCHMARK(BM_ComposeFull)->Unit(benchmark::kMicrosecond);

void BM_ComposeDirty16(benchmark::State& state) {
    HeadlessScreen screen;
    Scene s(screen);
    GfxState& g = *s.m->gfx;
    for (auto _ : state) {
        g.presentState = kPresentDirty;
        // A box of 8 pixels to each side of the centre (400, 300); the right and bottom edges are
        // exclusive, which makes it 16 x 16.
        g.dirty = {392, 292, 408, 308};
        ComposeLayers(*s.m);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeDirty16)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
    // Both vectors are filled on construction, so their memory has been touched before the timing
    // starts.
    std::vector<uint8_t> a(size_t(kW) * kH * 3, 1), b(size_t(kW) * kH * 3);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

#ifdef HAVE_PIXMAN
void BM_PixmanFull(benchmark::State& state) {
    std::vector<uint32_t> dst(size_t(kW) * kH), layers[4];
    std::vector<uint8_t> mask(size_t(kW) * kH), level(size_t(kW) * kH);
    for (int n = 0; n < 4; ++n) {
        layers[n].resize(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Noise in the two low bytes, a diagonal ramp in the third, and full alpha on top.
                uint32_t c = uint32_t(Noise(x, y, n + 1)) | uint32_t(Noise(y, x, n + 1)) << 8 |
                             uint32_t(uint8_t(x + y)) << 16 | 0xFF000000u;
                // The keyed layer: alpha 0 where the key colour stands.
                if (n == 1 && ((x / 16 + y / 16) & 3) == 0) c = 0;
                layers[n][size_t(y) * kW + size_t(x)] = c;
            }
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A ramp from 0 at the left edge to 799 * 255 / 800 = 254 at the right, so no column
            // reaches 255.
            uint8_t a = uint8_t(x * 255 / kW);
            mask[size_t(y) * kW + size_t(x)] = a;
            // The same ramp capped at 128, which it reaches at column 402; from there on the level
            // is constant.
            level[size_t(y) * kW + size_t(x)] = a < 128 ? a : 128;
        }
    // The images use the vectors' memory without owning it, so the vectors must outlive them and
    // must not be resized. The stride is in bytes and pixman wants a multiple of 4, which 800 for
    // the 8-bit masks satisfies.
    auto image = [](pixman_format_code_t f, void* bits, int stride) {
        return pixman_image_create_bits(f, kW, kH, static_cast<uint32_t*>(bits), stride);
    };
    pixman_image_t* d = image(PIXMAN_x8r8g8b8, dst.data(), kW * 4);
    pixman_image_t* l[4];
    // Only layer 1 has its alpha byte read. The x8 formats count as opaque, so layers 2 and 3 get
    // their transparency from the masks alone.
    for (int n = 0; n < 4; ++n)
        l[n] = image(n == 1 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, layers[n].data(), kW * 4);
    pixman_image_t* mk = image(PIXMAN_a8, mask.data(), kW);
    pixman_image_t* lv = image(PIXMAN_a8, level.data(), kW);
    for (auto _ : state) {
        // SRC overwrites the whole destination, so no iteration blends onto the result of the one
        // before. The layers then follow from bottom to top, and changing their order would change
        // the picture.
        pixman_image_composite32(PIXMAN_OP_SRC, l[0], nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_OVER, l[1], nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_OVER, l[2], mk, d, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_OVER, l[3], lv, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    // Drops the one reference held to each image while the pixel vectors still exist.
    for (auto* i : {d, l[0], l[1], l[2], l[3], mk, lv}) pixman_image_unref(i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PixmanFull)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
