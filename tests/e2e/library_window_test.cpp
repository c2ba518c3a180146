// The game library's window on a virtual X server: `vomarin` with no game
// lists the games played before (newest first, with the quick slot's
// thumbnail or the last screenshot), adds a folder through its browser with
// key presses, starts the game chosen, comes back when it ends, and after a
// game that cannot start says why in a box and comes back again. The
// library's pictures (Print Screen) stay in the test's folder: library-*.png.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "tests/support/e2e.h"
#include "tests/support/png_read.h"
#include "tests/support/xvfb_display.h"

namespace fs = std::filesystem;

namespace {

// A game that shows a picture of one colour (its three bytes as FillBitmap
// takes them), waits `waitMs` and ends.
void ColourGame(GameFolder& game, const std::string& ini, const std::string& colour, int waitMs) {
    game.AddScripts(
        {"OpenSystem 320, 240, 1, 4, s0, g0\nCreateBitmap 0, 320, 240, 0\n"
         "FillBitmap 0, " +
         colour + ", 0\nSetLayers 0\nWait " + std::to_string(waitMs) + "\nEndAllTasks\n"});
    fs::rename(game.Path("game.ini"), game.Path(ini + ".ini"));
}

bool WaitUntil(const std::function<bool()>& until, int seconds = 20) {
    for (int i = 0; i < seconds * 40; ++i) {
        if (until()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Pixels of a row's picture box (rows start at 56, 84 apart) that `bright` picks.
int PictureBoxCount(const RgbImage& shot, int row,
                    const std::function<bool(const std::array<uint8_t, 3>&)>& bright) {
    int n = 0;
    const int top = 56 + row * 84;
    for (int y = top + 6; y < top + 74; ++y)
        for (int x = 30; x < 122; ++x) n += bright(shot.At(x, y)) ? 1 : 0;
    return n;
}

bool Reddish(const std::array<uint8_t, 3>& p) {
    return std::max(p[0], p[2]) > 200 && p[1] < 100;
}
bool Greenish(const std::array<uint8_t, 3>& p) {
    return p[1] > 200 && p[0] < 100 && p[2] < 100;
}

void WriteRecord(const fs::path& folder, const std::string& title, long long lastPlayed) {
    std::string text = ReadAll(folder / "game.txt");
    text = text.substr(0, text.find("last-played="));
    std::ofstream(folder / "game.txt", std::ios::binary)
        << text << "title=" << title << "\nlast-played=" << lastPlayed << "\n";
}

// Two games played before: alpha last (its quick slot's thumbnail), beta
// before it (a screenshot of its own), both in `data`.
void PlayedGames(GameFolder& alpha, GameFolder& beta, const fs::path& data,
                 const fs::path& pictures) {
    ColourGame(alpha, "alpha", "250, 20, 20", 30000);
    ColourGame(beta, "beta", "20, 250, 20", 30000);
    fs::create_directories(pictures / "Vomarin");
    std::string out, err;
    for (const GameFolder* g : {&alpha, &beta})
        ASSERT_EQ(RunCommand("XDG_DATA_HOME=" + ShellQuote(data.string()) + " " +
                                 ShellQuote(BuildPath("vomarin")) + " --add " +
                                 ShellQuote(g->Dir().string()),
                             &out, &err),
                  0)
            << err;
    const fs::path alphaData = GameDataDir(data, "alpha"), betaData = GameDataDir(data, "beta");
    ASSERT_FALSE(alphaData.empty() || betaData.empty());
    ASSERT_EQ(alpha
                  .Run({"--max-time", "400", "--snapshot-at",
                        "300:" + (alphaData / "quick.snap").string()})
                  .exitCode,
              0);
    ASSERT_EQ(beta.Run({"--max-time", "400", "--screenshot",
                        (pictures / "Vomarin" / "beta-20260101-120000.png").string()})
                  .exitCode,
              0);
    WriteRecord(alphaData, "Alpha", 1700000000LL);
    WriteRecord(betaData, "Beta", 1600000000LL);
}

TEST(DesktopLibrary, ListsAddsStartsAndComesBackAfterAGameThatCannotStart) {
    if (RunCommand("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XvfbDisplay x;
    if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    GameFolder alpha("alpha"), beta("beta"), home("home"), player("player");
    const fs::path gammaDir = home.Path("games/gamma");
    {
        GameFolder gamma("gamma_source");
        ColourGame(gamma, "gamma", "20, 20, 250", 1500);
        fs::create_directories(gammaDir.parent_path());
        fs::rename(gamma.Dir(), gammaDir);
    }
    // HOME holds the games' folder only; the player's folders are elsewhere.
    const fs::path data = player.Path("data"), pictures = player.Path("pictures"),
                   config = player.Path("config");
    PlayedGames(alpha, beta, data, pictures);

    char pattern[] = "/tmp/vomarin-rt-XXXXXX";
    const std::string runtime = ::mkdtemp(pattern);
    const fs::path said = player.Path("stderr.txt"), rc = player.Path("rc.txt");
    std::string pid;
    RunCommand("(DISPLAY=" + x.Name() + " SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + runtime +
                   " HOME=" + ShellQuote(home.Dir().string()) +
                   " XDG_DATA_HOME=" + ShellQuote(data.string()) +
                   " XDG_PICTURES_DIR=" + ShellQuote(pictures.string()) +
                   " VOMARIN_TEST_BOX_PRESS_MS=400 VOMARIN_TEST_BOX_SHOT=" +
                   ShellQuote(player.Path("library-box.png").string()) + " timeout 90 " +
                   ShellQuote(BuildPath("vomarin")) + " --ui-language en --config-dir " +
                   ShellQuote(config.string()) + " </dev/null >" + ShellQuote(said.string()) +
                   " 2>&1; echo $? >" + ShellQuote(rc.string()) + ") >/dev/null 2>&1 & echo $!",
               &pid);
    struct Stop {
        int pid;
        ~Stop() {
            if (pid > 0) ::kill(pid, SIGTERM);
        }
    } stop{std::atoi(pid.c_str())};

    // Keys into the library's window once it is there.
    auto keys = [&](const std::string& k) {
        std::string e;
        // The keys go through the X server (XTEST), as a keyboard's do, to
        // whichever window has the focus: a key that closes the library is
        // still let go.
        EXPECT_EQ(RunCommand("DISPLAY=" + x.Name() +
                                 " timeout 20 xdotool search --sync --onlyvisible --name "
                                 "'^Game library' windowfocus --sync sleep 0.4 && DISPLAY=" +
                                 x.Name() + " xdotool key --delay 120 " + k,
                             nullptr, &e),
                  0)
            << e << ReadAll(said);
    };
    // Print Screen: the library's picture, kept as library-<name>.png.
    std::set<fs::path> seen;  // the pictures taken already
    auto shot = [&](const std::string& name) -> std::optional<RgbImage> {
        keys("Print");
        const fs::path folder = pictures / "Vomarin";
        fs::path newest;
        EXPECT_TRUE(WaitUntil([&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec))
                if (e.path().filename().string().rfind("library-", 0) == 0 &&
                    seen.insert(e.path()).second)
                    newest = e.path();
            return !newest.empty();
        })) << "no picture for "
            << name;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const fs::path kept = player.Path("library-" + name + ".png");
        std::error_code ec;
        fs::copy_file(newest, kept, fs::copy_options::overwrite_existing, ec);
        return ReadPng(kept.string());
    };

    // 1. The two games, alpha first, each with its picture.
    std::optional<RgbImage> list = shot("list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->width, 640);
    EXPECT_GT(PictureBoxCount(*list, 0, Reddish), 500) << "alpha's thumbnail in the first row";
    EXPECT_GT(PictureBoxCount(*list, 1, Greenish), 500) << "beta's screenshot in the second row";
    EXPECT_EQ(PictureBoxCount(*list, 0, Greenish) + PictureBoxCount(*list, 1, Reddish), 0);

    // A click on the second row selects it (its frame moves there); the
    // wheel turned up selects the first again.
    auto mouse = [&](const std::string& what) {
        std::string e;
        EXPECT_EQ(RunCommand("DISPLAY=" + x.Name() +
                                 " timeout 20 xdotool search --sync --onlyvisible --name "
                                 "'^Game library' mousemove --window %1 300 180 sleep 0.2 " +
                                 what,
                             nullptr, &e),
                  0)
            << e;
    };
    mouse("click 1");
    std::optional<RgbImage> clicked = shot("clicked");
    ASSERT_TRUE(clicked);
    EXPECT_NE(clicked->At(590, 56 + 10), list->At(590, 56 + 10)) << "the first row's frame went";
    EXPECT_NE(clicked->At(590, 56 + 84 + 10), list->At(590, 56 + 84 + 10))
        << "the second row is framed";
    mouse("click 4");
    std::optional<RgbImage> wheeled = shot("wheeled");
    ASSERT_TRUE(wheeled);
    EXPECT_EQ(wheeled->At(590, 56 + 10), list->At(590, 56 + 10)) << "the first row is framed";

    // 2. A: the browser at HOME; into games/, into gamma/; Return adds it.
    keys("a Down Down Return Down Down Return");
    std::optional<RgbImage> browser = shot("browser");
    ASSERT_TRUE(browser);
    EXPECT_NE(browser->rgb, list->rgb);
    keys("Return");
    EXPECT_TRUE(WaitUntil([&] { return !GameDataDir(data, "gamma").empty(); }))
        << "gamma was not added\n"
        << ReadAll(said);
    const fs::path gammaData = GameDataDir(data, "gamma");
    std::optional<RgbImage> added = shot("added");
    ASSERT_TRUE(added);
    EXPECT_EQ(PictureBoxCount(*added, 2, Reddish) + PictureBoxCount(*added, 2, Greenish), 0)
        << "gamma has no picture yet";

    // 3. Return plays gamma (selected once added); it ends after 1.5 s and
    // the library comes back.
    keys("Return");
    EXPECT_TRUE(WaitUntil([&] {
        return ReadAll(said).find("gamma.ini from the game library") != std::string::npos;
    })) << ReadAll(said);
    EXPECT_TRUE(WaitUntil([&] {
        return ReadAll(gammaData / "game.txt").find("last-played=0") == std::string::npos;
    })) << "gamma did not run";

    // 4. Beta's archive is gone: Return on it (now the third row) fails,
    // the library says why in a box and lists the games again.
    fs::remove(beta.Path("scripts.arc"));
    keys("End Up Return");
    EXPECT_TRUE(WaitUntil([&] {
        return ReadAll(said).find("game library: ") != std::string::npos;
    })) << ReadAll(said);
    const std::string lines = ReadAll(said);
    EXPECT_NE(lines.find("game library: Beta did not start. The script archive scripts.arc is not "
                         "in the game folder " +
                         beta.Dir().string()),
              std::string::npos)
        << lines;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(player.Path("library-box.png")); }));
    std::optional<RgbImage> failed = shot("failed");
    ASSERT_TRUE(failed);
    // Gamma, played last, is first now.
    EXPECT_EQ(PictureBoxCount(*failed, 1, Reddish) > 500, true) << "alpha second";

    // 5. Esc closes the library: exit code 0.
    keys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !ReadAll(rc).empty(); })) << ReadAll(said);
    EXPECT_EQ(ReadAll(rc), "0\n") << ReadAll(said);
    stop.pid = 0;
}

// A gamepad alone (SDL's virtual one, VOMARIN_TEST_PAD): the d-pad moves to
// the second game and A plays it; its archive is gone, so the library's box
// says why.
TEST(DesktopLibrary, AGamepadChoosesAGame) {
    if (RunCommand("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "Xvfb is not installed";
    XvfbDisplay x;
    if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    GameFolder alpha("alpha"), beta("beta"), player("player");
    const fs::path data = player.Path("data"), pictures = player.Path("pictures");
    PlayedGames(alpha, beta, data, pictures);
    fs::remove(beta.Path("scripts.arc"));
    char pattern[] = "/tmp/vomarin-rt-XXXXXX";
    const std::string runtime = ::mkdtemp(pattern);
    std::string out, err;
    // The library ends once it has said so (the pad's steps would play again
    // in the window that comes back).
    const int code = RunCommand(
        "DISPLAY=" + x.Name() + " SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + runtime + " HOME=" +
            ShellQuote(player.Dir().string()) + " XDG_DATA_HOME=" + ShellQuote(data.string()) +
            " XDG_PICTURES_DIR=" + ShellQuote(pictures.string()) +
            " SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 VOMARIN_TEST_PAD=" +
            ShellQuote("200:attach,700:dpdown,1000:a") +
            " VOMARIN_TEST_BOX_PRESS_MS=300 timeout 60 " + ShellQuote(BuildPath("vomarin")) +
            " --ui-language en 2>&1 </dev/null | sed -n '/game library: /{p;q}'",
        &out, &err);
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(out.rfind("vomarin: game library: Beta did not start.", 0), 0u) << out << err;
}

// No --ui-language: the preferences' [defaults] section names the library's
// language (there is no game yet whose own section could).
TEST(DesktopLibrary, TakesItsLanguageFromThePreferencesDefaults) {
    if (RunCommand("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XvfbDisplay x;
    if (x.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    GameFolder player("player");
    fs::create_directories(player.Path("config"));
    fs::permissions(player.Path("config"), fs::perms::owner_all);
    player.WriteFile("config/preferences.ini", "[defaults]\nui-language = ja\n");
    char pattern[] = "/tmp/vomarin-rt-XXXXXX";
    const std::string runtime = ::mkdtemp(pattern);
    std::string pid, name, err;
    RunCommand("(DISPLAY=" + x.Name() + " SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + runtime +
                   " HOME=" + ShellQuote(player.Dir().string()) +
                   " XDG_DATA_HOME=" + ShellQuote(player.Path("data").string()) +
                   " LANG=C LC_ALL= LC_MESSAGES= exec timeout 30 " +
                   ShellQuote(BuildPath("vomarin")) + " --config-dir " +
                   ShellQuote(player.Path("config").string()) +
                   " </dev/null >/dev/null 2>&1) & echo $!",
               &pid);
    EXPECT_EQ(RunCommand("DISPLAY=" + x.Name() +
                             " timeout 20 xdotool search --sync --onlyvisible --class vomarin "
                             "getwindowname %@",
                         &name, &err),
              0)
        << err;
    ::kill(std::atoi(pid.c_str()), SIGTERM);
    // "ゲームライブラリ", the Japanese catalogue's title.
    EXPECT_EQ(name.rfind("\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x83\xA9\xE3\x82\xA4"
                         "\xE3\x83\x96\xE3\x83\xA9\xE3\x83\xAA - ",
                         0),
              0u)
        << name;
}

}  // namespace
