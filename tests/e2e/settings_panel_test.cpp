// The settings panel over the demo (Alt+O): it covers the picture, pauses the
// game, takes every input given meanwhile, writes what the player changed into
// the preferences file at once, and the game goes on afterwards exactly as it
// would have without it (only later by the time the panel was open).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_story.h"
#include "tests/support/e2e.h"
#include "tests/support/png_read.h"

namespace {

constexpr int kFrom = 5000, kTo = 6500, kEnd = 16000;

// The panel's ground (0x141820), as the backlog's.
constexpr uint8_t kGround[3] = {0x14, 0x18, 0x20};

double GroundShare(const RgbImage& p) {
    size_t same = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            auto a = p.At(x, y);
            if (a[0] == kGround[0] && a[1] == kGround[1] && a[2] == kGround[2]) ++same;
        }
    return double(same) / double(size_t(p.width) * size_t(p.height));
}

TEST(SettingsPanel, ChangesAreSavedAtOnceAndTheGameGoesOnAsWithoutThePanel) {
    // Opened at kFrom; Down three times to the skip of unseen text, Return
    // turns it on; Down four times, Right: scale mode integer; Down and the
    // wheel over the filter: smooth; Down twice, Right: the interface in
    // Japanese. Alt+A and typing meanwhile reach nothing; Alt+O closes it at kTo.
    const std::string f = std::to_string(kFrom);
    std::string during = f + " key 0x4F alt\n";
    int at = 5100;
    for (const char* step :
         {"key 40", "key 40", "key 40", "key 13", "key 40", "key 40", "key 40", "key 40", "key 39",
          "key 40", "wheel 1", "key 40", "key 40", "key 39"}) {
        during += std::to_string(at) + " " + step + "\n";
        at += 10;
    }
    during += "5400 key 0x41 alt\n5500 text 你好\n" + std::to_string(kTo) + " key 0x4F alt\n";
    std::vector<std::vector<Timed>> lines;
    std::string prefs;
    std::optional<RgbImage> shot;
    for (const std::string& input : {kToTheStory, kToTheStory + during}) {
        const bool panel = !lines.empty();
        GameFolder game(panel ? "settings_panel" : "settings_panel_plain");
        CopyDemo(game);
        if (HasFatalFailure()) return;
        std::vector<std::string> args = {"--auto", "--texthook", game.Path("texts.jsonl").string(),
                                         "--max-time", std::to_string(kEnd)};
        // After the last change.
        if (panel)
            args.insert(args.end(), {"--screenshot-at", "5550:" + game.Path("open.png").string()});
        RunResult r = game.Run(args, input);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        lines.push_back(Timeline(game, r));
        if (panel) {
            prefs = game.ReadFile("config/preferences.ini");
            shot = ReadPng(game.Path("open.png").string());
        } else {
            EXPECT_FALSE(std::filesystem::exists(game.Path("config/preferences.ini")))
                << "a run without the panel wrote preferences";
        }
    }

    // Written at once, into this game's section: what was changed, and only that.
    EXPECT_EQ(ValuesOf(prefs, "skip-unseen"), std::vector<std::string>{"yes"}) << prefs;
    EXPECT_EQ(ValuesOf(prefs, "scale-mode"), std::vector<std::string>{"integer"}) << prefs;
    EXPECT_EQ(ValuesOf(prefs, "filter"), std::vector<std::string>{"smooth"}) << prefs;
    EXPECT_EQ(ValuesOf(prefs, "ui-language"), std::vector<std::string>{"ja"}) << prefs;
    EXPECT_NE(prefs.find("[defaults]\nui-language = ja"), std::string::npos)
        << "the language is every game's: " << prefs;
    EXPECT_TRUE(ValuesOf(prefs, "auto-delay").empty()) << prefs;
    EXPECT_NE(prefs.find("[game "), std::string::npos) << prefs;

    // Open: the panel covers the picture (its ground nearly everywhere).
    ASSERT_TRUE(shot);
    EXPECT_GT(GroundShare(*shot), 0.80);

    // The game: the same until the panel opened, then all of it later by
    // exactly as long as the panel was open.
    const std::vector<Timed>&plain = lines[0], &paused = lines[1];
    size_t after = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].t < kFrom) {
            ASSERT_LT(i, paused.size());
            EXPECT_EQ(paused[i].t, plain[i].t) << plain[i].what;
            EXPECT_EQ(paused[i].what, plain[i].what);
            continue;
        }
        if (plain[i].t + (kTo - kFrom) > kEnd) break;
        ASSERT_LT(i, paused.size()) << plain[i].what << " never came after the panel";
        EXPECT_EQ(paused[i].t, plain[i].t + (kTo - kFrom)) << plain[i].what;
        EXPECT_EQ(paused[i].what, plain[i].what);
        ++after;
    }
    EXPECT_GE(after, 4u) << "too little happened after the panel to compare";
}

}  // namespace

namespace {

struct OpenClose {
    const char* name;
    const char* open;  // at kOpenAt, and what comes up again at kOpenAt + 50 (or "")
    const char* openUp;
    const char* close;  // at kOpenAt + 500, and its button's release at + 550
    const char* closeUp;
};

class SettingsPanelOpens : public ::testing::TestWithParam<OpenClose> {};

// Opened by its key or the gamepad's Back, closed by Esc, a right click (the
// pad's B) or its key again: the panel covers the picture while open, and once
// closed the picture is the game's own, byte for byte.
TEST_P(SettingsPanelOpens, CoversThePictureAndClosingLeavesItAsItWas) {
    const OpenClose& c = GetParam();
    constexpr int kOpenAt = 6000;
    GameFolder plainGame(std::string("settings_open_plain_") + c.name),
        game(std::string("settings_open_") + c.name);
    CopyDemo(plainGame);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    RunResult plain = plainGame.Run(
        {"--screenshot-at", std::to_string(kOpenAt) + ":" + plainGame.Path("plain.png").string(),
         "--max-time", std::to_string(kOpenAt + 100)},
        kToTheStory);
    ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;
    std::string input = kToTheStory + std::to_string(kOpenAt) + " " + c.open + "\n";
    if (*c.openUp) input += std::to_string(kOpenAt + 50) + " " + c.openUp + "\n";
    input += std::to_string(kOpenAt + 500) + " " + c.close + "\n";
    if (*c.closeUp) input += std::to_string(kOpenAt + 550) + " " + c.closeUp + "\n";
    RunResult r = game.Run(
        {"--screenshot-at", std::to_string(kOpenAt + 100) + ":" + game.Path("open.png").string(),
         "--screenshot-at", std::to_string(kOpenAt + 600) + ":" + game.Path("closed.png").string(),
         "--max-time", std::to_string(kOpenAt + 700)},
        input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::optional<RgbImage> before = ReadPng(plainGame.Path("plain.png").string()),
                            open = ReadPng(game.Path("open.png").string()),
                            closed = ReadPng(game.Path("closed.png").string());
    ASSERT_TRUE(before && open && closed);
    EXPECT_GT(GroundShare(*open), 0.80);
    EXPECT_TRUE(closed->rgb == before->rgb) << "the picture after the panel is not the game's";
    // Nothing was written: the panel only opened and closed.
    EXPECT_FALSE(std::filesystem::exists(game.Path("config/preferences.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    Demo, SettingsPanelOpens,
    ::testing::Values(OpenClose{"alt_o_esc", "key 0x4F alt", "", "key 27", ""},
                      OpenClose{"alt_o_twice", "key 0x4F alt", "", "key 0x4F alt", ""},
                      OpenClose{"alt_o_right_click", "key 0x4F alt", "", "rbutton", ""},
                      OpenClose{"pad_back_b", "pad back down", "pad back up", "pad b down",
                                "pad b up"}),
    [](const ::testing::TestParamInfo<OpenClose>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The pointer: a click on the first row (the text speed, 1x by default)
// steps it on to 2x, the wheel turned down over the same row steps it back
// and on down to 0.5x; a click below the rows changes nothing.
TEST(SettingsPanel, AClickAndTheWheelChangeTheRowUnderThePointer) {
    GameFolder game("settings_click");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const std::string input = kToTheStory +
                              "6000 key 0x4F alt\n6100 move 100 35\n6200 lbutton\n"
                              "6300 move 100 440\n6400 lbutton\n"
                              "6500 move 100 35\n6600 wheel -1\n6700 wheel -1\n7000 key 27\n";
    RunResult r = game.Run({"--max-time", "7200"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string prefs = game.ReadFile("config/preferences.ini");
    EXPECT_EQ(ValuesOf(prefs, "text-speed"), std::vector<std::string>{"0.5"}) << prefs;
    EXPECT_TRUE(ValuesOf(prefs, "skip-factor").empty()) << prefs;
    EXPECT_TRUE(ValuesOf(prefs, "skip-unseen").empty()) << prefs;
}

}  // namespace
