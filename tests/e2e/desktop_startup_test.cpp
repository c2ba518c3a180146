// A failed start on the desktop, as a player who started the game from a file
// manager meets it: the original program's box stays as it is, the engine's
// own box after it says the cause and what to do in the interface language,
// and a GAME folder without an .ini shows a box too. The window's caption is
// the game's name until the game names its window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/png_read.h"
#include "tests/support/xvfb_display.h"

namespace fs = std::filesystem;

namespace {

class DesktopStartup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xvfb_ = std::make_unique<XvfbDisplay>(); }
    static void TearDownTestSuite() { xvfb_.reset(); }
    void SetUp() override {
        if (xvfb_->Name().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    }

    // Runs the desktop program on `target` with every box answered after
    // 300 ms and drawn to <game>/box<N>.png; the boxes' pictures in order.
    struct Run {
        int exitCode = -1;
        std::string err;
        std::vector<RgbImage> boxes;
    };
    static Run Start(const GameFolder& game, const std::string& args, const std::string& target) {
        for (int n = 1; n <= 4; ++n) fs::remove(game.Path("box" + std::to_string(n) + ".png"));
        fs::create_directories(game.Path("runtime"));
        Run r;
        r.exitCode = RunCommand(
            "DISPLAY=" + xvfb_->Name() +
                " SDL_AUDIODRIVER=dummy VOMARIN_TEST_BOX_PRESS_MS=300 VOMARIN_TEST_BOX_SHOT=" +
                ShellQuote(game.Path("box{n}.png").string()) +
                " XDG_RUNTIME_DIR=" + ShellQuote(game.Path("runtime").string()) +
                " XDG_DATA_HOME=" + ShellQuote(game.Path("data").string()) + " timeout 20 " +
                ShellQuote(BuildPath("vomarin")) + " --config-dir " +
                ShellQuote(game.Path("config").string()) + " " + args + " " + ShellQuote(target) +
                " </dev/null",
            nullptr, &r.err);
        for (int n = 1; n <= 4; ++n)
            if (std::optional<RgbImage> box =
                    ReadPng(game.Path("box" + std::to_string(n) + ".png").string()))
                r.boxes.push_back(*box);
        return r;
    }
    static std::unique_ptr<XvfbDisplay> xvfb_;
};

std::unique_ptr<XvfbDisplay> DesktopStartup::xvfb_;

TEST_F(DesktopStartup, AFolderWithoutAnIniShowsABoxInTheInterfaceLanguage) {
    std::vector<std::vector<uint8_t>> seen;
    for (const char* language : {"en", "ja", "zh"}) {
        GameFolder game(std::string("desktop_startup_no_ini_") + language);
        fs::create_directories(game.Path("empty"));
        Run r = Start(game, std::string("--ui-language ") + language, game.Path("empty").string());
        EXPECT_EQ(r.exitCode, 1) << language << ": " << r.err;
        EXPECT_NE(r.err.find("no .ini file in the game folder"), std::string::npos) << r.err;
        ASSERT_EQ(r.boxes.size(), 1u) << language << ": the folder's box was not shown";
        seen.push_back(r.boxes[0].rgb);
    }
    EXPECT_NE(seen[0], seen[1]) << "the English and the Japanese boxes are the same";
    EXPECT_NE(seen[1], seen[2]) << "the Japanese and the Chinese boxes are the same";
}

TEST_F(DesktopStartup, ADamagedArchiveKeepsTheOriginalBoxAndExplainsAfterIt) {
    // The archive is there and readable, but holds no script archive.
    std::vector<RgbImage> original, explained;
    for (const char* language : {"en", "ja", "zh"}) {
        GameFolder game(std::string("desktop_startup_damaged_") + language);
        game.WriteIni("bad.arc");
        game.WriteFile("bad.arc", std::string("\x06\x00\x00\x00", 4));
        Run r = Start(game, std::string("--ui-language ") + language, game.Dir().string());
        EXPECT_EQ(r.exitCode, 1) << language << ": " << r.err;
        EXPECT_NE(r.err.find("has no readable entry 0"), std::string::npos) << r.err;
        ASSERT_EQ(r.boxes.size(), 2u) << language << ": " << r.err;
        original.push_back(r.boxes[0]);
        explained.push_back(r.boxes[1]);
    }
    // The original's box ("game が見つかりません") is the same in every language.
    EXPECT_EQ(original[0].rgb, original[1].rgb);
    EXPECT_EQ(original[1].rgb, original[2].rgb);
    // The engine's box after it is in each language's words.
    EXPECT_NE(explained[0].rgb, explained[1].rgb);
    EXPECT_NE(explained[1].rgb, explained[2].rgb);
    EXPECT_NE(explained[0].rgb, original[0].rgb);
}

// The caption the window manager shows for `game`'s window, read while the
// game waits its 2.5 s.
std::string CaptionOf(const GameFolder& game, const std::string& display) {
    fs::create_directories(game.Path("runtime"));
    const fs::path name = game.Path("caption.txt");
    fs::remove(name);
    RunCommand(display + " SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" +
               ShellQuote(game.Path("runtime").string()) +
               " XDG_DATA_HOME=" + ShellQuote(game.Path("data").string()) + " timeout 20 " +
               ShellQuote(BuildPath("vomarin")) + " --config-dir " +
               ShellQuote(game.Path("config").string()) + " " + ShellQuote(game.Dir().string()) +
               " </dev/null >/dev/null 2>&1 & " + display +
               " timeout 10 xdotool search --sync --onlyvisible --class vomarin >/dev/null; "
               "sleep 0.5; " +
               display + " xdotool search --onlyvisible --class vomarin getwindowname >" +
               ShellQuote(name.string()) + "; wait");
    std::string caption = ReadAll(name);
    while (!caption.empty() && (caption.back() == '\n' || caption.back() == '\r'))
        caption.pop_back();
    return caption;
}

TEST_F(DesktopStartup, TheCaptionIsTheGamesNameUntilTheGameNamesItsWindow) {
    const std::string display = "DISPLAY=" + xvfb_->Name();
    auto gameOf = [](const std::string& name, const std::string& script) {
        GameFolder game("desktop_startup_caption_" + name);
        game.AddScripts({"        OpenSystem 64, 48, 1, 4, s0, g0\n" + script +
                         "        Wait 2500\n        EndAllTasks\n"});
        return game;
    };
    GameFolder named = gameOf("named", "        SetWindowTitle \"Rin\"\n");
    EXPECT_EQ(CaptionOf(named, display), "Rin");
    GameFolder unnamed = gameOf("unnamed", "");
    EXPECT_EQ(CaptionOf(unnamed, display), "game") << "the .ini's name";
    // Its name is not written as the game's title; a title the preferences
    // keep from an earlier run is shown instead of the name.
    std::string prefs = unnamed.ReadFile("config/preferences.ini");
    EXPECT_EQ(prefs.find("title ="), std::string::npos) << prefs;
    const size_t section = prefs.find("\n[game ");
    ASSERT_NE(section, std::string::npos) << prefs;
    prefs.insert(prefs.find('\n', section + 1) + 1, "title = 凛の夏\n");
    unnamed.WriteFile("config/preferences.ini", prefs);
    EXPECT_EQ(CaptionOf(unnamed, display), "凛の夏") << "the title of an earlier run";
}

}  // namespace
