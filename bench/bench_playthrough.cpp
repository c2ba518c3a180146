// The demo played headless to its ending with its scripted playthrough, as
// run-demo.sh plays it: the engine's own process, start to exit, against the
// game time the event log reports. The counter times_real_time is game time
// over wall time.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The "t" of the log's last record: the game time of the exit.
double LastEventMs(const fs::path& log) {
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const size_t at = last.find("\"t\":");
    return at == std::string::npos ? 0 : std::stod(last.substr(at + 4));
}

void BM_DemoPlaythrough(benchmark::State& state) {
    const fs::path build = VOMARIN_BUILD_DIR, source = VOMARIN_SOURCE_DIR;
    const fs::path work = fs::temp_directory_path() / ("vomarin_bench_" + std::to_string(getpid()));
    double gameMs = 0, wallS = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy(build / "demo", work / "game", fs::copy_options::recursive);
        fs::remove(work / "game" / "save1.dat");
        std::vector<std::string> args = {(build / "vomarin").string(),
                                         "--headless",
                                         "--config-dir",
                                         (work / "config").string(),
                                         "--input",
                                         (source / "demo" / "playthrough.txt").string(),
                                         "--events",
                                         (work / "events.jsonl").string(),
                                         (work / "game").string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(
                "the demo did not run to its ending (build the vomarin and demo targets)");
            break;
        }
        wallS += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameMs += LastEventMs(work / "events.jsonl");
    }
    fs::remove_all(work);
    if (wallS > 0) state.counters["times_real_time"] = gameMs / 1000 / wallS;
}
BENCHMARK(BM_DemoPlaythrough)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
