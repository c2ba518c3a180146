// Composition and presentation together, the whole frame against a 16 x 16
// dirty rectangle, on the headless display and on the desktop one (which
// needs an X display: run under Xvfb, e.g. xvfb-run -a build/bench/bench_present);
// and the same frames with auto mode's mark drawn over a copy of the picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/player/auto_mode_mark.h"
#include "app/player/overlay.h"
#include "bench/compose_scene.h"
#include "engine/engine.h"
#include "platform/headless/headless_screen.h"

#if VOMARIN_BENCH_SDL
#include <SDL.h>

#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/sdl_video.h"
#endif

namespace {

using namespace bench_scene;

// One frame: everything recomposed and shown, or only the 16 x 16 box.
// `overlays`: through the frame's present with the engine's overlays.
void Frame(GfxState& g, Machine& m, bool dirty, bool overlays = false) {
    if (dirty) {
        g.presentState = kPresentDirty;
        g.dirty = {392, 292, 408, 308};
    } else {
        g.presentState = kPresentFull;
    }
    if (overlays)
        PresentWithOverlays(m);
    else
        ComposeAndPresent(m);
}

void Run(benchmark::State& state, Screen& screen, bool dirty, bool mark = false) {
    Scene s(screen);
    if (mark) {
        AddMark(*s.m, MakeAutoModeMark());
        App(*s.m).assists.autoMode = true;
    }
    GfxState& g = *s.m->gfx;
    Frame(g, *s.m, false, mark);  // the first presentation is always whole
    for (auto _ : state) {
        Frame(g, *s.m, dirty, mark);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // frames
}

void BM_HeadlessFullFrame(benchmark::State& state) {
    HeadlessScreen screen;
    Run(state, screen, false);
}
BENCHMARK(BM_HeadlessFullFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessDirty16(benchmark::State& state) {
    HeadlessScreen screen;
    Run(state, screen, true);
}
BENCHMARK(BM_HeadlessDirty16)->Unit(benchmark::kMicrosecond);

// Auto mode on: the picture copied, the mark drawn over the copy, the copy shown.
void BM_HeadlessFullFrameWithMark(benchmark::State& state) {
    HeadlessScreen screen;
    Run(state, screen, false, true);
}
BENCHMARK(BM_HeadlessFullFrameWithMark)->Unit(benchmark::kMicrosecond);

// Only the dirty box's rows and the mark's are copied and shown again.
void BM_HeadlessDirty16WithMark(benchmark::State& state) {
    HeadlessScreen screen;
    Run(state, screen, true, true);
}
BENCHMARK(BM_HeadlessDirty16WithMark)->Unit(benchmark::kMicrosecond);

#if VOMARIN_BENCH_SDL
// The desktop window, its renderer and the screen, or an error when there is
// no display to open it on.
struct Desktop {
    std::shared_ptr<SdlVideo> video = std::make_shared<SdlVideo>();
    SdlScreen screen{video};
    bool ok = video->ready && video->ShowWindow(kW, kH, "bench");
};

void RunDesktop(benchmark::State& state, bool dirty) {
    Desktop d;
    if (!d.ok) {
        state.SkipWithError("no display for the desktop window (run under Xvfb)");
        return;
    }
    Run(state, d.screen, dirty);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(d.video->renderer, &info);
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") +
                   "/" + (info.name ? info.name : ""));
}

void BM_DesktopFullFrame(benchmark::State& state) {
    RunDesktop(state, false);
}
BENCHMARK(BM_DesktopFullFrame)->Unit(benchmark::kMicrosecond);

void BM_DesktopDirty16(benchmark::State& state) {
    RunDesktop(state, true);
}
BENCHMARK(BM_DesktopDirty16)->Unit(benchmark::kMicrosecond);

// A whole 640 x 480 picture presented 1:1 in its own window and scaled into a
// 1920 x 1080 one, alternately in one run: the counter `scaled_over_unscaled`
// is the ratio of their times (the target: at most 2). Range 0: nearest,
// 1: smooth (a fit of 2.25, so the filter applies).
void BM_DesktopScaledPresent(benchmark::State& state) {
    constexpr int kPicW = 640, kPicH = 480;
    auto plain = std::make_shared<SdlVideo>();
    auto scaled = std::make_shared<SdlVideo>();
    scaled->startW = 1920;
    scaled->startH = 1080;
    scaled->filter = state.range(0) ? ScaleFilter::Smooth : ScaleFilter::Nearest;
    plain->startScale = 1;
    SdlScreen plainScreen(plain), scaledScreen(scaled);
    if (!plain->ready || !plain->ShowWindow(kPicW, kPicH, "bench 1:1") ||
        !scaled->ShowWindow(kPicW, kPicH, "bench scaled") ||
        !plainScreen.Open(false, kPicW, kPicH) || !scaledScreen.Open(false, kPicW, kPicH)) {
        state.SkipWithError("no display for the desktop window (run under Xvfb)");
        return;
    }
    std::vector<uint8_t> pixels(size_t(kPicW) * kPicH * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 2654435761u >> 13);
    const PictureView picture{pixels.data(), kPicW, kPicH, kPicW * 3};
    const ViewRect view{0, 0, kPicW, kPicH};
    using Clock = std::chrono::steady_clock;
    Clock::duration plainTime{}, scaledTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        plainScreen.Present(picture, view);
        auto t1 = Clock::now();
        scaledScreen.Present(picture, view);
        auto t2 = Clock::now();
        plainTime += t1 - t0;
        scaledTime += t2 - t1;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["unscaled_us"] =
        std::chrono::duration<double, std::micro>(plainTime).count() / n;
    state.counters["scaled_us"] = std::chrono::duration<double, std::micro>(scaledTime).count() / n;
    state.counters["scaled_over_unscaled"] =
        plainTime.count() > 0 ? double(scaledTime.count()) / double(plainTime.count()) : 0.0;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(scaled->renderer, &info);
    state.SetLabel(std::string(state.range(0) ? "smooth " : "nearest ") +
                   (info.name ? info.name : ""));
}
BENCHMARK(BM_DesktopScaledPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
