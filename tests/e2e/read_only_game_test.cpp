// A game folder that takes no writes (a disc, a folder of another user): the
// save made at the street branch's choice goes into the per-game folder in the
// XDG data folder, the stderr line says so, and the next run's load finds it.
// Root ignores the mode bits, so as root the engine runs as an unprivileged
// user instead, for whom the game folder is read-only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoSource = fs::path(VOMARIN_SOURCE_DIR) / "demo";
constexpr uid_t kNobody = 65534;

// How the engine runs so that the game folder refuses its writes: "" (the
// folder's mode does it), a setpriv prefix (root), or none at all.
std::optional<std::string> Unprivileged() {
    if (::geteuid() != 0) return "";
    const std::string prefix = "setpriv --reuid=" + std::to_string(kNobody) +
                               " --regid=" + std::to_string(kNobody) + " --clear-groups ";
    if (RunCommand(prefix + "true") != 0) return std::nullopt;
    return prefix;
}

// The folders of one run of the test. As root the engine runs as another user,
// who may not be able to enter the build tree (a clone in a private temporary
// folder): then the engine, the game and its home are copied into a folder of
// their own that every user can enter.
struct Folders {
    fs::path game, home, engine;
    std::string environment;  // assignments before the engine's command
    fs::path stage;           // the copy's folder, removed at the end; empty: the build tree
    std::optional<GameFolder> gameFolder, homeFolder;

    ~Folders() {
        // The mode bits back, so the folder can be removed.
        ::chmod(game.c_str(), 0755);
        std::error_code ec;
        if (!stage.empty()) fs::remove_all(stage, ec);
    }
};

void Prepare(Folders& f, bool asOtherUser) {
    if (!asOtherUser) {
        f.gameFolder.emplace("read_only_game");
        f.homeFolder.emplace("read_only_home");
        f.game = f.gameFolder->Dir();
        f.home = f.homeFolder->Dir();
        f.engine = BuildPath("vomarin");
        CopyDemo(*f.gameFolder);
        return;
    }
    std::string stage = "/tmp/vomarin-read-only-XXXXXX";
    ASSERT_NE(::mkdtemp(stage.data()), nullptr);
    f.stage = stage;
    ASSERT_EQ(::chmod(stage.c_str(), 0755), 0);
    f.game = f.stage / "game";
    f.home = f.stage / "home";
    f.engine = f.stage / "vomarin";
    fs::copy(fs::path(VOMARIN_BUILD_DIR) / "demo", f.game, fs::copy_options::recursive);
    fs::remove(f.game / "save1.dat");
    fs::create_directories(f.home);
    fs::copy_file(BuildPath("vomarin"), f.engine);
    // A sanitized build's leak suppressions come along too (a file in the tree).
    if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
        std::string options = lsan;
        const std::string key = "suppressions=";
        if (size_t at = options.find(key); at != std::string::npos) {
            const size_t from = at + key.size(), to = options.find(':', from);
            const fs::path copy = f.stage / "lsan.supp";
            std::error_code ec;
            if (fs::copy_file(options.substr(from, to - from), copy, ec))
                options.replace(from, to == std::string::npos ? to : to - from, copy.string());
        }
        f.environment = "LSAN_OPTIONS=" + ShellQuote(options) + " ";
    }
    // The engine's own folders (data, settings, log) take its writes.
    ASSERT_EQ(::chown(f.home.c_str(), kNobody, kNobody), 0);
}

void WriteText(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ReadOnlyGame, SavesGoToTheDataFolderAndTheNextRunLoadsThem) {
    const std::optional<std::string> prefix = Unprivileged();
    if (!prefix)
        GTEST_SKIP() << "running as root and setpriv cannot drop to an unprivileged user: no "
                        "folder can be made read-only for the engine";
    Folders f;
    Prepare(f, !prefix->empty());
    if (HasFatalFailure()) return;
    ASSERT_EQ(::chmod(f.game.c_str(), 0555), 0);
    WriteText(f.home / "street.txt", ReadAll(kDemoSource / "playthrough.txt"));
    WriteText(f.home / "lake.txt", ReadAll(kDemoSource / "playthrough_lake.txt"));

    auto run = [&](const std::string& input, const std::string& extra) {
        RunResult r;
        const std::string events = (f.home / "events.jsonl").string();
        fs::remove(events);
        std::string cmd =
            f.environment + "XDG_DATA_HOME=" + ShellQuote((f.home / "data").string()) + " " +
            *prefix + ShellQuote(f.engine.string()) + " --headless --events " + ShellQuote(events) +
            " --config-dir " + ShellQuote((f.home / "config").string()) + " --input " +
            ShellQuote((f.home / input).string()) + extra + " " + ShellQuote(f.game.string()) +
            " </dev/null";
        r.exitCode = RunCommand(cmd, nullptr, &r.stderrText);
        std::istringstream lines(ReadAll(events));
        for (std::string line; std::getline(lines, line);)
            if (auto e = ParseEventLine(line)) r.events.push_back(*e);
        return r;
    };

    RunResult street = run("street.txt", "");
    ASSERT_EQ(street.exitCode, 0) << street.stderrText;
    // The demo's own folder, named by its identity.
    const fs::path saves = GameDataDir(f.home / "data", "demo");
    ASSERT_FALSE(saves.empty()) << street.stderrText;
    EXPECT_TRUE(fs::exists(saves / "save1.dat")) << "the save is not in " << saves;
    EXPECT_FALSE(fs::exists(f.game / "save1.dat")) << "the read-only game folder was written";
    EXPECT_NE(street.stderrText.find("save files go to " + saves.string() + "/"), std::string::npos)
        << street.stderrText;
    for (const LoggedEvent& e : street.All("messagebox"))
        EXPECT_EQ(e.Str("text").find("保存に失敗"), std::string::npos) << "the save failed";

    // The lake playthrough loads at 5300 ms: the save in the data folder is found.
    RunResult lake = run("lake.txt", " --max-time 6000");
    ASSERT_EQ(lake.exitCode, 0) << lake.stderrText;
    for (const LoggedEvent& e : lake.All("messagebox"))
        EXPECT_NE(e.Str("text"), "还没有存档。") << "the save in the data folder was not found";
}

}  // namespace
