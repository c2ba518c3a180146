// Start-up as a player meets it: the .ini, the script archive, the boxes of a
// failed start, exit codes.
#include <gtest/gtest.h>

#include "tests/support/e2e.h"
#include "tests/support/startup_files.h"

namespace {

// Each test fills a game folder, runs the engine on it and judges the run by exit code, logged
// events and standard error. Failed starts come in two kinds here: a missing or unusable .ini or
// archive shows the start-up box, while a wrong folder, option or input file is told on standard
// error. This script serves as the probe: its one box proves that the game got as far as running,
// and no box at all proves that it did not.
const char* kShowAndEnd = R"(
        ShowValueBox "result", 42
        EndAllTasks
)";

TEST(Startup, RunsTheFirstScriptAndExitsWithZero) {
    GameFolder game("startup_ok");
    game.AddScripts({kShowAndEnd});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Str("caption"), "result");
    EXPECT_EQ(boxes[0].Str("text"), "42");
    EXPECT_EQ(boxes[0].Num("flags"), 0);
    ASSERT_FALSE(r.All("exit").empty());
    EXPECT_EQ(r.All("exit").back().Num("code"), 0);
}

// Only the word INI in expectedName is replaced; anything else is compared as it stands, so "game"
// expects the box to say "game" and not the archive's name.
struct StartupFailure {
    const char* name;
    std::string ini;           // first line of the .ini; empty: an empty file
    bool writeArchive;         // the archive the line names exists
    const char* archiveBytes;  // its bytes when it is not a real script archive
    std::string expectedName;  // what "%s が見つかりません" names: "INI" = the .ini path
};

// The empty .ini and the empty first line differ: the first names the .ini path, the second
// "game", even though its second line holds a usable name.
TEST(Startup, FailuresShowTheStartupBoxAndExitWithOne) {
    const StartupFailure rows[] = {
        {"empty_ini", "", false, nullptr, "INI"},
        {"missing_archive", "nothere.arc", false, nullptr, "game"},
        {"empty_line", "\r\nscripts.arc", false, nullptr, "game"},
        {"not_an_archive", "bad.arc", true, "\x06\x00\x00\x00", "game"},
        {"no_entries", "bad.arc", true, "\x04\x00\x00\x00", "game"},
        {"dotdot_name", "../scripts.arc", false, nullptr, "game"},
        {"absolute_name", "/etc/passwd", false, nullptr, "game"},
    };
    for (const StartupFailure& row : rows) {
        GameFolder game(std::string("startup_") + row.name);
        WriteStartupFiles(game, row.ini, row.writeArchive ? row.archiveBytes : nullptr);
        RunResult r = game.Run();
        EXPECT_EQ(r.exitCode, 1) << row.name;
        auto boxes = r.All("messagebox");
        // Stops the test before boxes[0] is read from an empty list; the rows after a failing one
        // are then not run.
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(boxes[0].Str("caption"), "起動エラー") << row.name;
        // The .ini path depends on the folder made for this row, so the table can only hold a
        // marker for it.
        std::string named =
            row.expectedName == "INI" ? game.Path("game.ini").string() : row.expectedName;
        EXPECT_EQ(boxes[0].Str("text"), named + " が見つかりません") << row.name;
        EXPECT_EQ(boxes[0].Num("flags"), 0) << row.name;
    }
}

TEST(Startup, MissingIniNamesItsPath) {
    GameFolder game("startup_missing_ini");
    // The third argument starts the engine on an .ini path instead of the folder. A named .ini
    // that is absent gets the box.
    RunResult r = game.Run({}, "", game.Path("absent.ini").string());
    EXPECT_EQ(r.exitCode, 1);
    auto boxes = r.All("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Str("text"), game.Path("absent.ini").string() + " が見つかりません");
}

TEST(Startup, AFolderMustHoldExactlyOneIni) {
    GameFolder none("startup_no_ini");
    RunResult r = none.Run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("no .ini"), std::string::npos) << r.stderrText;

    GameFolder two("startup_two_ini");
    two.AddScripts({kShowAndEnd});
    // Both .ini files name the same archive, so the only thing wrong with this folder is that it
    // has two of them.
    two.WriteIni("scripts.arc", "other.ini");
    r = two.Run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("several .ini"), std::string::npos) << r.stderrText;
}

TEST(Startup, IniFirstLineWithCrLfNamesTheArchiveWithoutCr) {
    GameFolder game("startup_crlf");
    game.AddScripts({kShowAndEnd});  // writes "scripts.arc\r\n"
    // A CR left on the name would ask for "scripts.arc\r", and the run would end in the start-up
    // box with exit code 1.
    game.WriteFile("game.ini", "scripts.arc\r\nignored second line\r\n");
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.All("messagebox").size(), 1u);
}

TEST(Startup, BadOptionsAndBadInputFilesStopBeforeTheGame) {
    GameFolder game("startup_bad_input");
    game.AddScripts({kShowAndEnd});
    // The key line lacks its key code; ":1:" in the message is the number of the bad input line.
    RunResult r = game.Run({}, "100 key\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find(":1:"), std::string::npos) << r.stderrText;
    EXPECT_TRUE(r.All("messagebox").empty());

    r = game.Run({"--clock-step", "ten"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("--clock-step"), std::string::npos) << r.stderrText;
}

}  // namespace

namespace {

TEST(Startup, WithoutADisplayTheDesktopSaysHowToRunHeadless) {
    GameFolder game("startup_no_display");
    game.AddScripts({kShowAndEnd});
    std::string out, err;
    // The command is built by hand to leave out --headless. SDL_VIDEODRIVER is unset too, since it
    // could choose a driver that needs no display.
    int code =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                       ShellQuote(BuildPath("vomarin")) + " " + ShellQuote(game.Dir().string()),
                   &out, &err);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
