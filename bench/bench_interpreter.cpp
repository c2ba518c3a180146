// The script machine's hot paths: the interpreter on a tight loop, and a frame
// in which all 32 tasks sit in a timed wait.
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/frame.h"
#include "platform/platform.h"
#include "vm/command_table.h"
#include "vm/machine.h"

namespace {

// Times RunFrame on small scripts assembled here as bytes. Put16 and Put32 append little-endian
// opcodes and operands, Bench::Load places the result in a block slot, and StartTask sets tasks
// going on it before the timed loop. The clock stands still, so timed waits never end and every
// frame finds the same time. One script keeps a single task busy with a counting loop, the other
// parks all tasks in a wait.
class StillClock final : public Clock {
public:
    uint32_t now = 1000000;
    uint32_t NowMs() override { return now; }
    LocalTime Local() override { return {}; }
};

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// 30000 is 0x7530 and becomes 30 75 00 00. The cast to unsigned keeps the shift well defined for
// negative values.
void Put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// The opcode of the command of this name, from the command table.
void PutCommand(std::vector<uint8_t>& b, std::string_view name) {
    Put16(b, FindCommand(name)->opcode);
}

struct Bench {
    StillClock clock;
    Platform platform;
    std::unique_ptr<Engine> engine;
    Machine* m = nullptr;
    Bench() {
        platform.clock = &clock;
        engine = std::make_unique<Engine>(platform);
        m = &engine->machine;
    }
    void Load(std::vector<uint8_t> bytes, uint8_t slot) {
        m->blocks[slot] = std::make_unique<PackedBlock>();
        m->blocks[slot]->bytes = std::move(bytes);
    }
};

constexpr int32_t kIterations = 30000;  // 60000 commands a turn, below the 65536 limit

// 0: AddTo g0, 1 / 10: JumpIfLess g0, kIterations, 0 / 24: Assign g0, 0 / 34: Yield / 36: Jump 0
std::vector<uint8_t> TightLoop() {
    std::vector<uint8_t> b;
    PutCommand(b, "AddTo");
    Put32(b, GlobalOperand(0));
    Put32(b, 1);
    PutCommand(b, "JumpIfLess");
    Put32(b, GlobalOperand(0));
    Put32(b, kIterations);
    Put32(b, 0);
    PutCommand(b, "Assign");
    Put32(b, GlobalOperand(0));
    Put32(b, 0);
    PutCommand(b, "Yield");
    PutCommand(b, "Jump");
    Put32(b, 0);
    return b;
}

void BM_InterpreterTightLoop(benchmark::State& state) {
    Bench b;
    b.Load(TightLoop(), 0);
    StartTask(*b.m, 0, 0, 0);
    int64_t commands = 0;
    for (auto _ : state) {
        if (!RunFrame(*b.m)) {
            state.SkipWithError("the machine stopped");
            break;
        }
        // 30000 pairs of AddTo and JumpIfLess, then Assign, Yield and the closing Jump: 60003
        // commands.
        commands += 2 * kIterations + 3;
    }
    state.SetItemsProcessed(commands);
    state.counters["commands/s"] =
        benchmark::Counter(double(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterTightLoop);

void BM_FrameAllTasksWaiting(benchmark::State& state) {
    Bench b;
    std::vector<uint8_t> wait;
    PutCommand(wait, "Wait");
    Put32(wait, 60000);
    PutCommand(wait, "Jump");
    Put32(wait, 0);
    b.Load(wait, 0);
    for (uint8_t i = 0; i < kTaskCount; ++i) StartTask(*b.m, i, 0, 0);
    RunFrame(*b.m);  // every task enters its wait; the clock never reaches the end
    for (auto _ : state) benchmark::DoNotOptimize(RunFrame(*b.m));
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameAllTasksWaiting);

}  // namespace

BENCHMARK_MAIN();
