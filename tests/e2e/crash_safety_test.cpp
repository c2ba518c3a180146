// Saves survive a crash: the engine is killed with SIGKILL at random moments
// while a script saves in a loop, and after every kill the save file and the
// settings file hold one complete version, never a mix or a cut. A save that
// fails as on a full disk keeps the old file and tells the player.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/win32_ids.h"
#include "sys/registry_text.h"
#include "tests/support/e2e.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr uint32_t kDwords = 1024;  // 4 KiB per save

// Dword i of content A is i, of content B 0x01000000 + i: a file that mixes
// the two, or stops early, is neither.
std::string Content(bool b) {
    std::string out;
    for (uint32_t i = 0; i < kDwords; ++i) {
        uint32_t v = (b ? 0x01000000u : 0u) + i;
        for (int k = 0; k < 4; ++k) out += char(v >> (8 * k));
    }
    return out;
}

// Blocks 1 and 2 filled with contents A and B.
const char* const kFillBlocks = R"(
        CreateWorkBlock 1, 4096
        CreateWorkBlock 2, 4096
        Assign t0, 0
        Assign t1, 0
        Assign t2, 0x01000000
        LoopStart 1024
        WriteBlockDword 1, t0, t1
        WriteBlockDword 2, t0, t2
        AddTo t0, 4
        AddTo t1, 1
        AddTo t2, 1
        LoopEnd
)";

// The engine started on `game` with its output thrown away; -1 on failure.
pid_t Spawn(const GameFolder& game) {
    std::vector<std::string> args = {BuildPath("vomarin"), "--headless",
                                     "--max-frames",       "1000000000",
                                     "--config-dir",       game.Path("config").string(),
                                     game.Dir().string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// SIGKILLs `pid`; true when it was still running then (the script never ends).
bool Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool RunAndKill(const GameFolder& game, std::chrono::microseconds delay) {
    pid_t pid = Spawn(game);
    if (pid < 0) return false;
    std::this_thread::sleep_for(delay);
    return Kill(pid);
}

// How long the engine takes from its start to the first save that `saved`
// sees, so the kills fall while it saves (a sanitized build starts slower).
std::chrono::microseconds TimeToFirstSave(const GameFolder& game,
                                          const std::function<bool()>& saved) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Spawn(game);
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    };
    while (pid >= 0 && !saved() && elapsed() < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto took = elapsed();
    if (pid >= 0) Kill(pid);
    return took;
}

// Kill points 1-30 ms after the engine's first save could begin, the same on
// every run of the test.
std::vector<std::chrono::microseconds> KillPoints(std::chrono::microseconds firstSave) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> us(1000, 30000);
    // A slow first start (a busy machine) must not stretch all 200 runs.
    auto base = std::clamp(firstSave - std::chrono::microseconds(5000),
                           std::chrono::microseconds(0), std::chrono::microseconds(150000));
    std::vector<std::chrono::microseconds> out;
    for (int i = 0; i < kKills; ++i) out.push_back(base + std::chrono::microseconds(us(random)));
    return out;
}

TEST(CrashSafety, ASaveKilledAtAnyMomentIsTheOldOrTheNewFileWhole) {
    GameFolder game("crash_block_file");
    game.AddScripts({std::string(kFillBlocks) + R"(
loop:   WriteBlockFile 1, g0, "save.dat"
        Yield
        WriteBlockFile 2, g0, "save.dat"
        Yield
        Jump loop
)"});
    const std::string a = Content(false), b = Content(true);
    game.WriteFile("save.dat", a);
    auto firstSave = TimeToFirstSave(game, [&] { return ReadAll(game.Path("save.dat")) == b; });
    game.WriteFile("save.dat", a);
    int killedRunning = 0, sawA = 0, sawB = 0;
    for (auto delay : KillPoints(firstSave)) {
        killedRunning += RunAndKill(game, delay);
        std::string saved = ReadAll(game.Path("save.dat"));
        ASSERT_TRUE(saved == a || saved == b)
            << "after a kill at " << delay.count() << " us the save holds " << saved.size()
            << " bytes of neither content";
        (saved == a ? sawA : sawB)++;
    }
    // The kills hit running engines, and the loop got far enough to be caught in both states.
    EXPECT_EQ(killedRunning, kKills);
    EXPECT_GT(sawB, 0);
    EXPECT_GT(sawA, 0);
}

// The values the settings script writes: a string of 1000 bytes and a binary
// value of 256, each in two complete versions.
struct SettingsState {
    std::string text;
    std::string binary;
};

bool ReadSettings(const fs::path& file, SettingsState& out, std::string& error) {
    SettingsKey root;
    if (!ParseSettingsFile(ReadAll(file), root, error)) return false;
    const SettingsKey* key = &root;
    for (const char* name : {"Software", "Ovra", "Crash"}) {
        const SettingsKey* next = nullptr;
        for (const SettingsKey& k : key->subkeys)
            if (k.name == name) next = &k;
        if (next == nullptr) {
            error = std::string("no key ") + name;
            return false;
        }
        key = next;
    }
    for (const SettingsValue& v : key->values) {
        if (v.name == "text" && v.type == win32::REG_SZ)
            out.text.assign(v.data.begin(), v.data.end());
        if (v.name == "data" && v.type == win32::REG_BINARY)
            out.binary.assign(v.data.begin(), v.data.end());
    }
    return true;
}

TEST(CrashSafety, TheSettingsFileKilledAtAnyMomentParsesAndHoldsWholeValues) {
    GameFolder game("crash_settings");
    const std::string textA(1000, 'A'), textB(1000, 'B');
    game.AddScripts({std::string(kFillBlocks) + "        AssignText s0, \"" + textA + "\"\n" +
                     "        AssignText s1, \"" + textB + "\"\n" + R"(
        SelectRegistryKey "Crash"
        WriteRegistryString "text", s0
        WriteRegistryBinary "data", 1, 0, 256
        Yield
loop:   WriteRegistryString "text", s1
        WriteRegistryBinary "data", 2, 0, 256
        Yield
        WriteRegistryString "text", s0
        WriteRegistryBinary "data", 1, 0, 256
        Yield
        Jump loop
)"});
    // One run that certainly gets past the first writes leaves a file to start from.
    RunResult first = game.Run({"--max-frames", "3"});
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    const fs::path file = game.Path("config") / "game.reg";
    ASSERT_TRUE(fs::exists(file));

    // A string value holds its terminator.
    const std::string storedA = textA + '\0', storedB = textB + '\0';
    // Binary values hold at most 256 bytes, as the registry buffer did.
    const std::string dataA = Content(false).substr(0, 256), dataB = Content(true).substr(0, 256);
    auto firstSave = TimeToFirstSave(game, [&] {
        SettingsState s;
        std::string error;
        return ReadSettings(file, s, error) && s.text == storedB;
    });
    int changes = 0;
    std::string last;
    for (auto delay : KillPoints(firstSave)) {
        RunAndKill(game, delay);
        SettingsState s;
        std::string error;
        ASSERT_TRUE(ReadSettings(file, s, error))
            << "after a kill at " << delay.count() << " us: " << error;
        ASSERT_TRUE(s.text == storedA || s.text == storedB)
            << "text of " << s.text.size() << " bytes";
        ASSERT_TRUE(s.binary == dataA || s.binary == dataB)
            << "data of " << s.binary.size() << " bytes";
        changes += s.text != last;
        last = s.text;
        // A file moved aside as damaged would mean the store once found a broken file.
        for (const auto& e : fs::directory_iterator(game.Path("config")))
            ASSERT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos)
                << e.path();
    }
    EXPECT_GT(changes, 1);
}

TEST(CrashSafety, AFailedSaveKeepsTheOldFileAndWarnsThePlayer) {
    GameFolder game("crash_fail_write");
    game.AddScripts({std::string(kFillBlocks) + R"(
        WriteBlockFile 2, g0, "slot1.dat"
        ShowValueBox "result", g0
        WriteBlockFile 2, g1, "slot1.dat"
        ShowValueBox "result", g1
        EndAllTasks
)"});
    const std::string a = Content(false);
    game.WriteFile("slot1.dat", a);
    RunResult r = game.Run({}, "0 fail write SLOT1.DAT\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Str("caption"), "エラー");
    EXPECT_EQ(boxes[0].Str("text"), "ゲーム情報の保存に失敗しました。");
    EXPECT_EQ(boxes[0].Num("flags"), 48);
    EXPECT_EQ(boxes[1].Str("text"), "1");
    // The failure was armed once: the next save of the same file goes through.
    EXPECT_EQ(boxes[2].Str("text"), "0");
    EXPECT_EQ(game.ReadFile("slot1.dat"), Content(true));
}

}  // namespace
