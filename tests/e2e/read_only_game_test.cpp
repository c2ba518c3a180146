// A game folder that takes no writes (a disc, a folder of another user): the
// save made at the street branch's choice goes into the per-game folder in the
// XDG data folder, the stderr line says so, and the next run's load finds it.
// Root ignores the mode bits, so as root the engine runs as an unprivileged
// user instead, for whom the game folder is read-only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

// The mode bits back, so the next run of the test can remove the folder.
struct Writable {
    fs::path dir;
    ~Writable() { ::chmod(dir.c_str(), 0755); }
};

TEST(ReadOnlyGame, SavesGoToTheDataFolderAndTheNextRunLoadsThem) {
    const std::optional<std::string> prefix = Unprivileged();
    if (!prefix)
        GTEST_SKIP() << "running as root and setpriv cannot drop to an unprivileged user: no "
                        "folder can be made read-only for the engine";
    GameFolder game("read_only_game"), home("read_only_home");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    // The engine's own folders (data, settings, log) take its writes.
    if (!prefix->empty()) {
        ASSERT_EQ(::chown(home.Dir().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(game.Dir().c_str(), 0555), 0);
    Writable restore{game.Dir()};
    home.WriteFile("street.txt", ReadAll(kDemoSource / "playthrough.txt"));
    home.WriteFile("lake.txt", ReadAll(kDemoSource / "playthrough_lake.txt"));
    const fs::path saves = home.Path("data") / "vomarin" / "demo";

    auto run = [&](const std::string& input, const std::string& extra) {
        RunResult r;
        const std::string events = home.Path("events.jsonl").string();
        fs::remove(events);
        std::string cmd = "XDG_DATA_HOME=" + ShellQuote(home.Path("data").string()) + " " +
                          *prefix + ShellQuote(BuildPath("vomarin")) + " --headless --events " +
                          ShellQuote(events) + " --config-dir " +
                          ShellQuote(home.Path("config").string()) + " --input " +
                          ShellQuote(home.Path(input).string()) + extra + " " +
                          ShellQuote(game.Dir().string()) + " </dev/null";
        r.exitCode = RunCommand(cmd, nullptr, &r.stderrText);
        std::istringstream lines(ReadAll(events));
        for (std::string line; std::getline(lines, line);)
            if (auto e = ParseEventLine(line)) r.events.push_back(*e);
        return r;
    };

    RunResult street = run("street.txt", "");
    ASSERT_EQ(street.exitCode, 0) << street.stderrText;
    EXPECT_TRUE(fs::exists(saves / "save1.dat")) << "the save is not in " << saves;
    EXPECT_FALSE(fs::exists(game.Path("save1.dat"))) << "the read-only game folder was written";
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
