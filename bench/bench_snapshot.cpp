// Whole-engine snapshots of the demo at its largest scene (the one whose
// snapshot holds the most bytes): taking one, and reading and restoring one,
// beside one full-frame recomposition of the same machine. The counters give
// the file size and each time as a ratio to the recomposition. The restore of
// the same scene in format 1 (pixels packed only with the whole body) is the
// reference for format 2's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/backend.h"
#include "app/options.h"
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "engine/snapshot_start.h"
#include "gfx/present.h"
#include "platform/shared/fonts_freetype.h"
#include "script/game_location.h"
#include "vm/machine.h"

namespace fs = std::filesystem;

namespace {

// The key scenes of the demo's street branch.
constexpr int kScenes[] = {1100, 1900, 6500, 13000, 16000, 23000};

struct Restored {
    Options options;
    GameLocation game;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<FreeTypeFonts> fonts;
    std::unique_ptr<Engine> engine;
    Machine* m = nullptr;
    std::vector<uint8_t> file;
    std::vector<uint8_t> formatOne;  // the same scene in format 1
};

// Returns an empty string on success, and otherwise a message holding the command that failed.
std::string Run(const std::string& cmd) {
    return std::system(cmd.c_str()) == 0 ? "" : "failed: " + cmd;
}

// The demo played headless up to each key scene, each scene's snapshot
// written; the largest is restored into a machine of this process.
Restored* Largest() {
    static std::unique_ptr<Restored> r;
    if (r) return r.get();
    r = std::make_unique<Restored>();
    const fs::path build = VOMARIN_BUILD_DIR_BENCH, dir = build / "bench-snapshot";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(build / "demo", dir / "game", fs::copy_options::recursive);
    fs::remove(dir / "game" / "save1.dat");
    std::string cmd = (build / "vomarin").string() + " --headless --config-dir " +
                      (dir / "config").string() +
                      " --input " VOMARIN_SOURCE_DIR_BENCH "/demo/playthrough.txt --max-time 23000";
    for (int ms : kScenes)
        cmd += " --snapshot-at " + std::to_string(ms) + ":" + (dir / std::to_string(ms)).string();
    std::string error = Run(cmd + " " + (dir / "game").string() + " >/dev/null 2>&1");
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    fs::path largest;
    for (int ms : kScenes) {
        fs::path p = dir / std::to_string(ms);
        if (largest.empty() || fs::file_size(p) > fs::file_size(largest)) largest = p;
    }
    r->options.headless = true;
    r->options.configDir = (dir / "config").string();
    r->game = *LocateGame("", (dir / "game").string(), error);
    r->backend = CreateHeadlessBackend(r->options, r->game, error);
    Platform& p = r->backend->GetPlatform();
    r->fonts = std::make_unique<FreeTypeFonts>();
    p.fonts = r->fonts.get();
    r->engine = std::make_unique<Engine>(p);
    r->m = &r->engine->machine;
    r->backend->Attach(*r->engine);
    if (!StartFromSnapshot(*r->m, r->game, {}, largest.string())) std::exit(1);
    std::string readError;
    ReadSnapshotFile(largest.string(), r->file, readError);
    r->formatOne = TakeSnapshot(*r->m, {r->game.baseName, ScriptArchiveHash(*r->m)}, 23000,
                                kOldestSnapshotVersion);
    std::fprintf(stderr, "largest scene: %s (%zu bytes)\n", largest.filename().c_str(),
                 r->file.size());
    return r.get();
}

// Mean time of 50 full recompositions, in seconds. It is the unit in which the snapshot times are
// expressed.
double ComposeSeconds(Machine& m) {
    GfxState& g = *m.gfx;
    const int n = 50;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        // Asked for anew in each round, so every round recomposes the whole picture.
        g.presentState = kPresentFull;
        ComposeLayers(m);
    }
    // Leaves no presentation pending on the machine that the snapshots are then taken from or
    // restored into.
    g.presentState = kPresentNone;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One operation's time as a multiple of one full recomposition.
void RatioCounters(benchmark::State& state, double seconds, double compose) {
    // The lower bound of 1 avoids a division by zero. For example, 100 iterations in 0.5 s take 5
    // ms each, which against a recomposition of 1 ms gives x_compose = 5.
    double each = seconds / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["compose_us"] = compose * 1e6;
    state.counters["x_compose"] = each / compose;
}

void BM_SnapshotTake(benchmark::State& state) {
    Restored* r = Largest();
    // Measured before the start time is read, so the reference does not count towards the
    // snapshot's own time.
    const double compose = ComposeSeconds(*r->m);
    SnapshotGame id{r->game.baseName, ScriptArchiveHash(*r->m)};
    size_t bytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<uint8_t> file = TakeSnapshot(*r->m, id, 23000);
        // The size is kept from the last iteration and reported once after the loop.
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    RatioCounters(state, Seconds(start), compose);
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_SnapshotTake)->Unit(benchmark::kMillisecond)->UseRealTime();

void Restore(benchmark::State& state, const std::vector<uint8_t> Restored::*file) {
    Restored* r = Largest();
    const double compose = ComposeSeconds(*r->m);
    SnapshotGame id{r->game.baseName, ScriptArchiveHash(*r->m)};
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SnapshotParts image;
        std::string error;
        bool ok = ReadSnapshot(r->*file, r->m->NowMs(), &id, image, error) &&
                  ApplySnapshot(*r->m, image, error);
        if (!ok) state.SkipWithError(error.c_str());
    }
    RatioCounters(state, Seconds(start), compose);
    state.counters["file_bytes"] = double((r->*file).size());
}

void BM_SnapshotRestore(benchmark::State& state) {
    Restore(state, &Restored::file);
}
BENCHMARK(BM_SnapshotRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotRestoreFormat1(benchmark::State& state) {
    Restore(state, &Restored::formatOne);
}
BENCHMARK(BM_SnapshotRestoreFormat1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
