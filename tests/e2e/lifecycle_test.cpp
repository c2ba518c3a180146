// Nothing is left behind: a stop signal ends the run as the window's close
// does (the exit event is written), temporaries of an engine that was killed
// are cleaned at the next start, and every save name the engine accepts can
// be written, its temporary file included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The engine on `game` with its event log and stderr in files, never ending by itself.
pid_t Spawn(const GameFolder& game) {
    std::vector<std::string> args = {BuildPath("vomarin"), "--headless",
                                     "--events",           game.Path("events.jsonl").string(),
                                     "--config-dir",       game.Path("config").string(),
                                     game.Dir().string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string err = game.Path("stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status of `pid` once it ends, or -1 after `limit` (it is then killed).
int WaitFor(pid_t pid, std::chrono::seconds limit) {
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

TEST(Lifecycle, StopSignalsEndTheRunWithItsExitEvent) {
    struct Row {
        int signal;
        const char* name;
    };
    for (const Row& row : {Row{SIGINT, "SIGINT"}, Row{SIGTERM, "SIGTERM"}, Row{SIGHUP, "SIGHUP"}}) {
        GameFolder game(std::string("lifecycle_signal_") + row.name);
        game.AddScripts({R"(
        CreateWorkBlock 1, 4
loop:   WriteBlockFile 1, g0, "save.dat"
        Yield
        Jump loop
)"});
        pid_t pid = Spawn(game);
        ASSERT_GT(pid, 0);
        // Running: it has saved at least once.
        for (int i = 0; i < 500 && !fs::exists(game.Path("save.dat")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(game.Path("save.dat"))) << row.name << " the game never ran";
        ::kill(pid, row.signal);
        int status = WaitFor(pid, std::chrono::seconds(10));
        ASSERT_NE(status, -1) << row.name << ": the run did not end";
        EXPECT_TRUE(WIFEXITED(status)) << row.name << ": ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0) << row.name;
        const std::string events = ReadAll(game.Path("events.jsonl"));
        EXPECT_NE(events.find("\"ev\":\"exit\",\"code\":0"), std::string::npos) << row.name;
        EXPECT_NE(ReadAll(game.Path("stderr.txt")).find(row.name), std::string::npos) << row.name;
        // No temporary of the interrupted saves is left.
        for (const auto& e : fs::directory_iterator(game.Dir()))
            EXPECT_FALSE(e.path().filename().string().starts_with(".vomarin-"))
                << row.name << ": " << e.path();
    }
}

// A process id that no longer runs: a child that has ended and been reaped.
pid_t EndedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(Lifecycle, TemporariesOfAKilledEngineAreCleanedAtTheNextStart) {
    GameFolder game("lifecycle_stale");
    // The save folder and the player's data folder, away from the game folder.
    GameFolder outside("lifecycle_stale_outside");
    game.AddScripts({"ShowValueBox \"v\", 1\nEndAllTasks\n"});
    const std::string gone = std::to_string(EndedProcess());
    const std::string live = std::to_string(::getpid());  // this test: a live process
    struct Entry {
        fs::path path;
        bool kept;
    };
    const std::vector<Entry> entries = {
        {game.Path(".vomarin-" + gone + "-0.tmp"), false},
        {game.Path("save/.vomarin-" + gone + "-7.tmp"), false},
        {game.Path("config/.vomarin-" + gone + "-2.tmp"), false},
        {game.Path(".vomarin-" + live + "-0.tmp"), true},
        {game.Path("save/slot1.dat"), true},
        {game.Path(".hidden-" + gone + "-0.tmp"), true},
        {outside.Path("saves/.vomarin-" + gone + "-3.tmp"), false},
        {outside.Path("saves/save1.dat"), true},
        {outside.Path("data/.vomarin-" + gone + "-4.tmp"), false},
        {outside.Path("data/quick.snap"), true},
    };
    for (const Entry& e : entries) {
        fs::create_directories(e.path.parent_path());
        std::ofstream(e.path, std::ios::binary) << std::string(1000, 'x');
    }
    RunResult r = game.Run({"--save-dir", outside.Path("saves").string(), "--data-dir",
                            outside.Path("data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(e.path), e.kept) << e.path;
}

// The outputs asked for on the command line go through temporaries beside the
// files they end in (a link's target's folder for a link): an engine killed
// while writing them leaves those behind, and the next start cleans them.
TEST(Lifecycle, TemporariesInOutputFoldersAreCleanedAtTheNextStart) {
    GameFolder game("lifecycle_stale_outputs");
    GameFolder outside("lifecycle_stale_outputs_outside");
    game.AddScripts({"Wait 200\nEndAllTasks\n"});
    const std::string gone = std::to_string(EndedProcess());
    const std::string live = std::to_string(::getpid());
    const fs::path snaps = outside.Path("snaps"), shots = outside.Path("shots"),
                   linked = outside.Path("linked"), events = outside.Path("events");
    for (const fs::path& f : {snaps, shots, linked, events}) fs::create_directories(f);
    std::ofstream(linked / "real.png") << "old";
    fs::create_symlink(linked / "real.png", shots / "through.png");
    struct Entry {
        fs::path path;
        bool kept;
    };
    const std::vector<Entry> entries = {
        {snaps / (".vomarin-" + gone + "-0.tmp"), false},
        {snaps / (".vomarin-" + live + "-0.tmp"), true},
        {shots / (".vomarin-" + gone + "-1.tmp"), false},
        {linked / (".vomarin-" + gone + "-2.tmp"), false},
        {events / (".vomarin-" + gone + "-3.tmp"), false},
        {events / "keep.txt", true},
    };
    for (const Entry& e : entries) std::ofstream(e.path, std::ios::binary) << "x";
    RunResult r = game.Run({"--snapshot-at", "100:" + (snaps / "a.snap").string(),
                            "--screenshot-at", "100:" + (shots / "through.png").string(),
                            "--audio-out", (events / "sound.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(e.path), e.kept) << e.path;
    EXPECT_TRUE(fs::exists(snaps / "a.snap"));
    EXPECT_TRUE(fs::is_symlink(shots / "through.png"));
}

// The engine takes names of up to 259 bytes; each folder or file name has the
// file system's limit of 255. Every such save is written, and its temporary
// name never is what fails.
TEST(Lifecycle, SavesWithTheLongestNamesAreWritten) {
    struct Row {
        std::string name;
        bool written;
    };
    const std::vector<Row> rows = {
        {std::string(1, 's'), true},
        {std::string(248, 's'), true},
        {std::string(251, 's'), true},
        {std::string(255, 's'), true},
        {std::string(3, 'd') + "\\\\" + std::string(255, 's'), true},  // 259 bytes in all
        {std::string(256, 's'), false},  // longer than any file name can be
    };
    for (const Row& row : rows) {
        GameFolder game("lifecycle_long_" + std::to_string(row.name.size()));
        game.WriteFile("ddd/keep", "");
        game.AddScripts({"CreateWorkBlock 1, 4\nWriteBlockFile 1, g0, \"" + row.name +
                         "\"\nShowValueBox \"v\", g0\nEndAllTasks\n"});
        RunResult r = game.Run({}, "box 1\nbox 1\n");
        std::vector<LoggedEvent> boxes = r.All("messagebox");
        ASSERT_FALSE(boxes.empty()) << row.name.size() << ": " << r.stderrText;
        EXPECT_EQ(boxes.back().Str("text"), row.written ? "0" : "1") << row.name.size();
        std::string file = row.name;
        for (size_t at; (at = file.find("\\\\")) != std::string::npos;) file.replace(at, 2, "/");
        std::error_code ec;
        EXPECT_EQ(fs::exists(game.Path(file), ec), row.written) << row.name.size();
        for (const auto& e : fs::recursive_directory_iterator(game.Dir()))
            EXPECT_FALSE(e.path().filename().string().starts_with(".vomarin-"))
                << row.name.size() << ": " << e.path();
    }
}

}  // namespace
