// The games played before, from the terminal: --add DIR makes a game's data
// folder and record (a folder is a game when its .ini's first line names an
// archive that is there), --list prints them; a folder that is no game is
// refused with why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

int Vomarin(const fs::path& data, const std::string& args, std::string& out, std::string& err) {
    return RunCommand("XDG_DATA_HOME=" + ShellQuote(data.string()) + " " +
                          ShellQuote(BuildPath("vomarin")) + " " + args + " </dev/null",
                      &out, &err);
}

TEST(GameLibrary, AddAndListFromTheTerminal) {
    GameFolder game("library_game"), notGame("library_not_a_game");
    game.AddScripts({"EndAllTasks\n"});
    notGame.WriteIni("missing.arc");
    const fs::path data = game.Path("data");
    std::string out, err;
    ASSERT_EQ(Vomarin(data, "--list", out, err), 0) << err;
    EXPECT_EQ(out, "") << "no game yet";

    ASSERT_EQ(Vomarin(data, "--add " + ShellQuote(game.Dir().string()), out, err), 0) << err;
    EXPECT_EQ(out.rfind("added game-", 0), 0u) << out;
    const std::vector<fs::path> dirs = GameDataDirs(data, "game");
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_TRUE(fs::exists(dirs[0] / "game.txt"));
    // Added twice: still one game.
    ASSERT_EQ(Vomarin(data, "--add " + ShellQuote(game.Path("game.ini").string()), out, err), 0)
        << err;
    EXPECT_EQ(GameDataDirs(data, "game").size(), 1u);

    ASSERT_EQ(Vomarin(data, "--list", out, err), 0) << err;
    EXPECT_NE(out.find(dirs[0].filename().string() + "  never played  "), std::string::npos) << out;
    EXPECT_NE(out.find(fs::absolute(game.Path("game.ini")).lexically_normal().string()),
              std::string::npos)
        << out;

    // No archive: no game, and the line says which file is missing.
    EXPECT_EQ(Vomarin(data, "--add " + ShellQuote(notGame.Dir().string()), out, err), 1);
    EXPECT_NE(err.find("names no script archive that is there (missing.arc)"), std::string::npos)
        << err;
    EXPECT_EQ(Vomarin(data, "--add " + ShellQuote(game.Path("nothing").string()), out, err), 1);
}

// Started with no game and no .ini beside the program (from a file manager):
// besides the start-up box the terminal says what to do.
TEST(GameLibrary, NoGameSaysWhatToDo) {
    GameFolder stage("library_no_game");
    fs::copy_file(BuildPath("vomarin"), stage.Path("vomarin"));
    std::string out, err;
    EXPECT_EQ(RunCommand(ShellQuote(stage.Path("vomarin").string()) + " --headless </dev/null",
                         &out, &err),
              1);
    EXPECT_NE(err.find("no game was given and there is none beside the program"), std::string::npos)
        << err;
    EXPECT_NE(err.find("'vomarin --list' lists the games played before"), std::string::npos) << err;
}

}  // namespace
