// The player's own folders follow one rule (platform/shared/player_files.h):
// a config or data folder others may write to is not used; inside one, a link
// is followed only when it is the user's own; FIFOs never hold the engine;
// a refused player file never changes the game's exit code; two runs sharing
// a data folder keep every message either of them saw.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/web_twin.h"

namespace {

namespace fs = std::filesystem;

// Writes a registry value and reads it back in the same run.
const char* kSettingsScript = R"(
        SelectRegistryKey "Game"
        WriteRegistryNumber "Score", 77
        Assign g1, 0
        ReadRegistryNumber "Score", g1
        ShowValueBox "score", g1
        EndAllTasks
)";

// The engine under a hard time limit: a FIFO that held it would end the row
// with the limit's kill (exit 137), never hang the suite. With
// VOMARIN_E2E_WEB the web player runs first on the folder as it is, and must
// leave what the native run leaves (tests/support/web_twin.h).
RunResult RunLimited(const GameFolder& game, const std::vector<std::string>& args,
                     const std::string& input = "") {
    fs::path log = game.Path("events.jsonl");
    fs::remove(log);
    std::string cmd = " --headless --events " + ShellQuote(log.string()) + " --config-dir " +
                      ShellQuote(game.Path("config").string());
    if (!input.empty()) {
        std::ofstream(game.Path("input.txt"), std::ios::binary) << input;
        cmd += " --input " + ShellQuote(game.Path("input.txt").string());
    }
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += " " + ShellQuote(game.Dir().string());
    std::optional<WebTwinRun> web;
    if (std::string program = WebTwinProgram(); !program.empty())
        web = RunWebTwin(program, cmd, game.Dir());
    RunResult r;
    std::string out;
    r.exitCode =
        RunCommand("timeout -s KILL 30 " + ShellQuote(BuildPath("vomarin")) + cmd + " </dev/null",
                   &out, &r.stderrText);
    if (web) ExpectSameAsWebTwin(game.Dir(), r.exitCode, out, r.stderrText, *web);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (auto e = ParseEventLine(line)) r.events.push_back(*e);
    return r;
}

std::vector<std::string> Values(const RunResult& r) {
    std::vector<std::string> out;
    for (const LoggedEvent& e : r.All("messagebox")) out.push_back(e.Str("text"));
    return out;
}

uid_t Nobody() {
    struct passwd* pw = getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}

// A link that belongs to another user (only root can make one).
bool LinkOfAnotherUser(const fs::path& link, const fs::path& target) {
    fs::create_symlink(target, link);
    return lchown(link.c_str(), Nobody(), Nobody()) == 0;
}

mode_t ModeOf(const fs::path& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// ---- The config folder ----

struct ConfigCase {
    std::string name;
    mode_t folderMode;
    bool othersLink;        // game.reg is a link of another user to the victim
    bool ownLink;           // game.reg is the user's own link to the victim
    bool victimWritten;     // the victim gets the settings
    std::string value;      // what the game reads back
    std::string stderrHas;  // the line the player is told; empty: none
};

TEST(PlayerFiles, ConfigFolderAndLinksFollowOneRule) {
    if (geteuid() != 0) GTEST_SKIP() << "links of another user need root (as in CI)";
    const std::vector<ConfigCase> rows = {
        // The folder is not used: the settings live for the run.
        {"sticky_folder_others_may_write", 01777, true, false, false, "77",
         "is not used (others may write to it)"},
        {"group_writable_folder", 0770, false, true, false, "77",
         "is not used (others may write to it)"},
        // The file is refused as an unreadable one: never written over, no value kept.
        {"own_folder_link_of_another_user", 0700, true, false, false, "0",
         "symbolic link of another user"},
        {"own_folder_own_link", 0700, false, true, true, "77", ""},
    };
    // A settings file of the engine's own making, so only the rule decides what happens to it.
    std::string precious;
    {
        GameFolder maker("player_files_config_maker");
        maker.AddScripts(
            {"SelectRegistryKey \"Other\"\nWriteRegistryNumber \"Kept\", 5\nEndAllTasks\n"});
        ASSERT_EQ(RunLimited(maker, {}).exitCode, 0);
        precious = ReadAll(maker.Path("config/game.reg"));
        ASSERT_FALSE(precious.empty());
    }
    for (const ConfigCase& row : rows) {
        GameFolder game("player_files_config_" + row.name);
        game.AddScripts({kSettingsScript});
        const fs::path config = game.Path("cfg");
        const fs::path victim = game.Path("elsewhere/victim.reg");
        fs::create_directories(config);
        fs::create_directories(victim.parent_path());
        std::ofstream(victim) << precious;
        fs::permissions(victim, fs::perms(0640));
        ASSERT_EQ(chmod(config.c_str(), row.folderMode), 0);
        if (row.othersLink) {
            ASSERT_TRUE(LinkOfAnotherUser(config / "game.reg", victim));
        }
        if (row.ownLink) fs::create_symlink(victim, config / "game.reg");

        RunResult r = RunLimited(game, {"--config-dir", config.string()});
        EXPECT_EQ(r.exitCode, 0) << row.name << "\n" << r.stderrText;
        // The game's settings work for the run whatever happened on disk.
        EXPECT_EQ(Values(r), std::vector<std::string>{row.value}) << row.name;
        if (row.stderrHas.empty()) {
            EXPECT_EQ(r.stderrText.find("not used"), std::string::npos) << row.name << r.stderrText;
        } else {
            EXPECT_NE(r.stderrText.find(row.stderrHas), std::string::npos) << row.name << "\n"
                                                                           << r.stderrText;
        }
        std::string after = ReadAll(victim);
        if (row.victimWritten) {
            EXPECT_NE(after.find("\"Score\"=dword:0000004d"), std::string::npos) << row.name;
            EXPECT_NE(after.find("\"Kept\"=dword:00000005"), std::string::npos) << row.name;
            EXPECT_TRUE(fs::is_symlink(config / "game.reg")) << row.name;
        } else {
            EXPECT_EQ(after, precious) << row.name;
        }
        // A rewritten file keeps its mode; a refused one is not touched at all.
        EXPECT_EQ(ModeOf(victim), mode_t(0640)) << row.name;
        fs::remove(config / "game.reg");
        chmod(config.c_str(), 0700);
    }
}

// A data folder others may write to keeps no seen messages and no slots.
TEST(PlayerFiles, ADataFolderOthersMayWriteToIsNotUsed) {
    GameFolder game("player_files_data_sticky");
    game.AddScripts({"ShowValueBox \"v\", 1\nEndAllTasks\n"});
    const fs::path data = game.Path("data");
    fs::create_directories(data);
    ASSERT_EQ(chmod(data.c_str(), 01777), 0);
    RunResult r = RunLimited(game, {"--data-dir", data.string()});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find("the data folder " + data.string() +
                                "/ is not used (others may write to it)"),
              std::string::npos)
        << r.stderrText;
    EXPECT_FALSE(fs::exists(data / "seen.txt"));
}

// ---- FIFOs ----

struct FifoCase {
    std::string name;
    std::string fifo;  // below the game folder
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string stderrHas;
};

TEST(PlayerFiles, AFifoInEveryPlayerFileEndsCleanly) {
    const std::string data = "data";
    const std::vector<FifoCase> rows = {
        {"settings_file",
         "cfg/game.reg",
         {"--config-dir", "cfg"},
         "",
         0,
         "cannot read the settings file"},
        {"settings_lock",
         "cfg/game.reg.lock",
         {"--config-dir", "cfg"},
         "",
         0,
         "its lock file cannot be opened"},
        {"seen_messages", "data/seen.txt", {"--data-dir", "data"}, "", 0, "seen messages"},
        {"seen_messages_lock",
         "data/seen.txt.lock",
         {"--data-dir", "data"},
         "",
         0,
         "cannot write the seen messages"},
        {"quick_slot_alt_l",
         "data/quick.snap",
         {"--data-dir", "data"},
         "100 key 0x4C alt\n",
         0,
         "not a regular file"},
        {"slot_menu_alt_m",
         "data/slot1.snap",
         {"--data-dir", "data"},
         "100 key 0x4D alt\n300 key 27\n",
         0,
         ""},
        {"restore", "snap.fifo", {"--restore", "snap.fifo"}, "", 1, "not a regular file"},
    };
    for (const FifoCase& row : rows) {
        GameFolder game("player_files_fifo_" + row.name);
        // Messages so that the seen messages are written at the end.
        game.AddScripts({R"(
            AssignText s15, ""
            OpenSystem 320, 240, 1, 4, s15, g31
            CreateBitmap 0, 320, 240, 0
            CreateBitmap 1, 320, 240, 0
            SetLayers 1
            ShowLayer 1, 1
            ShowText 1, 0, "你好"
            SelectRegistryKey "Game"
            WriteRegistryNumber "Score", 77
            Wait 400
            EndAllTasks
)"});
        fs::create_directories(game.Path("cfg"));
        fs::create_directories(game.Path("data"));
        ASSERT_EQ(mkfifo(game.Path(row.fifo).c_str(), 0600), 0) << row.name;
        std::vector<std::string> args;
        for (const std::string& a : row.args)
            args.push_back(a == "cfg" || a == "data" || a == "snap.fifo" ? game.Path(a).string()
                                                                         : a);
        args.insert(args.end(), {"--max-time", "2000"});
        RunResult r = RunLimited(game, args, row.input);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name << "\n" << r.stderrText;
        EXPECT_NE(r.stderrText.find(row.stderrHas), std::string::npos) << row.name << "\n"
                                                                       << r.stderrText;
        // The FIFO is still a FIFO: never replaced, never removed.
        struct stat st;
        ASSERT_EQ(lstat(game.Path(row.fifo).c_str(), &st), 0) << row.name;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << row.name;
    }
}

// ---- Seen messages ----

std::set<std::string> SeenLines(const fs::path& file) {
    std::set<std::string> lines;
    std::istringstream in(ReadAll(file));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.insert(line);
    return lines;
}

// Each branch of the demo alone, then both at once in one data folder: the
// folder ends with every message either run saw.
TEST(PlayerFiles, TwoConcurrentRunsKeepTheUnionOfSeenMessages) {
    const fs::path source = fs::path(VOMARIN_SOURCE_DIR) / "demo";
    const std::string street = ReadAll(source / "playthrough.txt");
    const std::string lake = ReadAll(source / "playthrough_lake.txt");
    ASSERT_FALSE(street.empty());
    ASSERT_FALSE(lake.empty());
    // A fresh copy of the demo for every run: a playthrough's own save changes the next one.
    auto run = [&](const std::string& name, const std::string& input, const fs::path& data) {
        GameFolder g("player_files_seen_" + name);
        CopyDemo(g);
        return RunLimited(g, {"--data-dir", data.string()}, input);
    };
    GameFolder folders("player_files_seen_data");
    auto alone = [&](const std::string& tag, const std::string& input) {
        const fs::path data = folders.Path("alone-" + tag);
        RunResult r = run(tag, input, data);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return SeenLines(data / "seen.txt");
    };
    std::set<std::string> expected = alone("street", street);
    std::set<std::string> lakeSeen = alone("lake", lake);
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(lakeSeen.empty());
    ASSERT_NE(expected, lakeSeen);
    expected.insert(lakeSeen.begin(), lakeSeen.end());

    for (int round = 0; round < 3; ++round) {
        const std::string n = std::to_string(round);
        const fs::path shared = folders.Path("shared-" + n);
        fs::create_directories(shared);
        auto first =
            std::async(std::launch::async, [&] { return run("street" + n, street, shared); });
        auto second = std::async(std::launch::async, [&] { return run("lake" + n, lake, shared); });
        RunResult ra = first.get(), rb = second.get();
        EXPECT_EQ(ra.exitCode, 0) << ra.stderrText;
        EXPECT_EQ(rb.exitCode, 0) << rb.stderrText;
        EXPECT_EQ(SeenLines(shared / "seen.txt"), expected) << "round " << round;
    }
}

// ---- Names that leave the game folder ----

TEST(PlayerFiles, DotDotAndAbsoluteGameNamesAreToldAsRefused) {
    for (const std::string name : {"../outside.dat", "/etc/hostname", "sub\\\\..\\\\..\\\\x.dat"}) {
        GameFolder game("player_files_names");
        game.AddScripts(
            {"ReadBlockFile 1, g0, \"" + name + "\"\nShowValueBox \"v\", g0\nEndAllTasks\n"});
        RunResult r = RunLimited(game, {});
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(Values(r), std::vector<std::string>{"1"}) << name;
        EXPECT_NE(r.stderrText.find("refused to open the game file"), std::string::npos)
            << name << "\n"
            << r.stderrText;
        EXPECT_NE(r.stderrText.find("leads outside the game folder"), std::string::npos)
            << name << "\n"
            << r.stderrText;
    }
}

}  // namespace
