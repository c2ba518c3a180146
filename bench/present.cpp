// Composition and presentation together, the whole frame against a 16 x 16
// dirty rectangle, on the headless display and on the desktop one (which
// needs an X display: run under Xvfb, e.g. xvfb-run -a build/bench/bench_present).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/compose_scene.h"
#include "platform/headless/headless_screen.h"

#if VOMARIN_BENCH_SDL
#include <SDL.h>

#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/sdl_video.h"
#endif

namespace {

using namespace bench_scene;

// One frame: everything recomposed and shown, or only the 16 x 16 box.
void Frame(GfxState& g, Machine& m, bool dirty) {
    if (dirty) {
        g.presentState = kPresentDirty;
        g.dirty = {392, 292, 408, 308};
    } else {
        g.presentState = kPresentFull;
    }
    ComposeAndPresent(m);
}

void Run(benchmark::State& state, Screen& screen, bool dirty) {
    Scene s(screen);
    GfxState& g = *s.m->gfx;
    Frame(g, *s.m, false);  // the first presentation is always whole
    for (auto _ : state) {
        Frame(g, *s.m, dirty);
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
#endif

}  // namespace

BENCHMARK_MAIN();
