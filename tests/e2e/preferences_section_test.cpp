// A run finds the preferences the last release kept under the game's .ini
// path and moves them to the section of the game's identity, at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

TEST(PreferencesSection, TheSectionOfTheIniPathMovesToTheGamesIdentity) {
    GameFolder game("prefs_section_move");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const std::string oldSection =
        "game " + fs::absolute(game.Path("demo.ini")).lexically_normal().string();
    game.WriteFile("config/preferences.ini", "[defaults]\nfilter = smooth\n\n[" + oldSection +
                                                 "]\nskip-factor = 4\ntitle = Demo\n");
    RunResult r = game.Run({"--max-time", "300"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string text = game.ReadFile("config/preferences.ini");
    EXPECT_EQ(text.find("[" + oldSection + "]"), std::string::npos) << text;
    // The identity: the .ini's base name and 8 hex digits; the values as they were.
    std::smatch id;
    ASSERT_TRUE(std::regex_search(
        text, id, std::regex(R"(\[game (demo-[0-9a-f]{8})\]\nskip-factor = 4\ntitle = Demo\n)")))
        << text;
    EXPECT_NE(text.find("[defaults]\nfilter = smooth\n"), std::string::npos) << text;
    EXPECT_NE(r.stderrText.find("now kept under [game " + id[1].str() + "]"), std::string::npos)
        << r.stderrText;

    // The next run moves nothing and leaves the file as it is. (Not by its
    // time: the web twin of a run copies the folder back.)
    RunResult again = game.Run({"--max-time", "300"});
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(game.ReadFile("config/preferences.ini"), text);
    EXPECT_EQ(again.stderrText.find("now kept under"), std::string::npos) << again.stderrText;
}

}  // namespace
