// The desktop backend on a virtual X server: the window shows exactly what the
// headless display shows, and a second copy of a game with a window ends at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/png_read.h"
#include "tests/support/xvfb_display.h"

namespace fs = std::filesystem;

namespace {

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = std::make_unique<XvfbDisplay>();
        display_ = xvfb_->Name();
    }
    static void TearDownTestSuite() { xvfb_.reset(); }
    void SetUp() override {
        if (RunCommand("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (display_.empty()) GTEST_SKIP() << "Xvfb did not start";
    }

    // The desktop program's command line for a game folder; its instance marker
    // lives in a runtime folder of the game's own (short: a socket's path has at
    // most 107 bytes), so parallel tests never meet.
    static std::string DesktopCommand(const GameFolder& game, const std::string& args) {
        fs::path runtime = RuntimeFolder(game);
        return "DISPLAY=" + display_ +
               " SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + ShellQuote(runtime.string()) + " " +
               ShellQuote(BuildPath("vomarin")) + " " + args + " " +
               ShellQuote(game.Dir().string());
    }
    static fs::path RuntimeFolder(const GameFolder& game) {
        fs::path link = game.Path("runtime");
        if (!fs::exists(link)) {
            char pattern[] = "/tmp/vomarin-rt-XXXXXX";
            fs::create_directory_symlink(::mkdtemp(pattern), link);
        }
        return fs::read_symlink(link);
    }

    // Keys pressed in the game's window (xdotool's names: alt+Return, alt+q);
    // the exit code of xdotool, `err` its stderr.
    static int PressInWindow(const std::string& keys, std::string* err) {
        return RunCommand("DISPLAY=" + display_ +
                              " timeout 10 xdotool search --sync --onlyvisible --class vomarin"
                              " windowfocus --sync key " +
                              keys,
                          nullptr, err);
    }
    // The text of the game's settings file in its config/ folder ("" before it exists).
    static std::string SettingsText(const GameFolder& game) {
        std::string text;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(game.Path("config"), ec))
            if (entry.path().extension() == ".reg")
                text = game.ReadFile("config/" + entry.path().filename().string());
        return text;
    }

    // The desktop program on `game` with the test pad playing `steps`
    // (VOMARIN_TEST_PAD); its exit code, `err` its stderr. Unless told
    // otherwise SDL gives a pad's buttons only to a program whose window has
    // the keyboard focus, and no window manager on the virtual X server makes
    // sure it gets it.
    static int RunWithTestPad(const GameFolder& game, const std::string& steps, std::string& err) {
        return RunCommand(
            "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 VOMARIN_TEST_PAD=" + ShellQuote(steps) +
                " timeout 30 env " +
                DesktopCommand(game, "--config-dir " + ShellQuote(game.Path("config").string())),
            nullptr, &err);
    }

    // A number the game wrote into its settings (0 before it did).
    static long SettingsNumber(const GameFolder& game, const std::string& name) {
        std::string text = SettingsText(game), key = "\"" + name + "\"=dword:";
        size_t at = text.find(key);
        return at == std::string::npos ? 0L
                                       : std::stol(text.substr(at + key.size(), 8), nullptr, 16);
    }
    // Waits up to five seconds for `until` to hold.
    static bool WaitUntil(const std::function<bool()>& until) {
        for (int i = 0; i < 200; ++i) {
            if (until()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    // Ends the program with a stop signal; false when it still runs ten seconds later.
    static bool EndAndWait(int pid) {
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 400 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return ::kill(pid, 0) != 0;
    }
    // The picture the window shows last (written as the game ends): the game in
    // a window with `options`, its own data and config folders, `keys` pressed
    // in it (xdotool's commands, after half a second), then a stop signal.
    static std::optional<RgbImage> ShotAfterKeys(GameFolder& game, const std::string& name,
                                                 const std::string& options,
                                                 const std::string& keys) {
        const fs::path shot = game.Path(name);
        std::string pid, err;
        RunCommand("(XDG_DATA_HOME=" + ShellQuote(game.Path("data").string()) + " " +
                       DesktopCommand(game, "--window " + options + " --config-dir " +
                                                ShellQuote(game.Path("config").string()) +
                                                " --screenshot " + ShellQuote(shot.string())) +
                       ") >" + ShellQuote(game.Path("stderr.txt").string()) + " 2>&1 & echo $!",
                   &pid);
        EXPECT_EQ(RunCommand("DISPLAY=" + display_ +
                                 " timeout 20 xdotool search --sync --onlyvisible --class vomarin"
                                 " windowfocus --sync sleep 0.5 " +
                                 keys,
                             nullptr, &err),
                  0)
            << err;
        EXPECT_TRUE(EndAndWait(std::atoi(pid.c_str()))) << "the game did not end\n"
                                                        << game.ReadFile("stderr.txt");
        return ReadPng(shot.string());
    }

    static inline std::unique_ptr<XvfbDisplay> xvfb_;
    static inline std::string display_;
};

TEST_F(Desktop, ShowsTheSamePictureAsHeadless) {
    GameFolder game("desktop_screenshot");
    // A picture with a stretched view, so the scaling rule is compared too.
    game.AddScripts({R"(
        OpenSystem 96, 64, 1, 4, s0, g0
        CreateBitmap 0, 96, 64, 0
        FillBitmap 0, 200, 30, 10, 255
        FillBitmapRect 0, 10, 10, 20, 8, 0, 255, 0, 255
        FillBitmapRect 0, 40, 30, 7, 13, 20, 40, 250, 255
        FillBitmapRect 0, 1, 50, 90, 1, 255, 255, 255, 255
        SetLayers 0
        SetViewArea 3, 5, 61, 37
        Wait 700
        EndAllTasks
)"});
    fs::path desktopShot = game.Path("desktop.png"), headlessShot = game.Path("headless.png");
    std::string err;
    int code = RunCommand(DesktopCommand(game, "--screenshot " + ShellQuote(desktopShot.string())),
                          nullptr, &err);
    ASSERT_EQ(code, 0) << err;
    RunResult headless = game.Run({"--screenshot", headlessShot.string()});
    ASSERT_EQ(headless.exitCode, 0) << headless.stderrText;
    std::string a = game.ReadFile("desktop.png"), b = game.ReadFile("headless.png");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the desktop screenshot differs from the headless one";
}

// The demo's playthrough replayed in the window gives the pictures of the
// headless run at every key scene, byte for byte.
TEST_F(Desktop, ReplaysThePlaythroughWithTheHeadlessPictures) {
    const fs::path built = fs::path(VOMARIN_BUILD_DIR) / "demo";
    const fs::path input = fs::path(VOMARIN_SOURCE_DIR) / "demo" / "playthrough.txt";
    ASSERT_TRUE(fs::exists(built / "demo.ini")) << "the demo is not built (target demo)";
    // The "# shot MS FILE" lines name the key scenes.
    std::vector<std::pair<std::string, std::string>> shots;
    {
        std::ifstream in(input);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string hash, word, ms, file;
            if (words >> hash >> word >> ms >> file && hash == "#" && word == "shot")
                shots.emplace_back(ms, file);
        }
    }
    ASSERT_FALSE(shots.empty()) << input << " names no screenshots";

    GameFolder desktop("replay_desktop"), headless("replay_headless");
    struct Run {
        const char* name;
        const GameFolder& game;
        bool desktop;
    };
    for (const Run& run : {Run{"desktop", desktop, true}, Run{"headless", headless, false}}) {
        const GameFolder& game = run.game;
        fs::copy(built, game.Dir(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove(game.Path("save1.dat"));
        std::string args = "--config-dir " + ShellQuote(game.Path("config").string()) +
                           " --input " + ShellQuote(input.string()) + " --events " +
                           ShellQuote(game.Path("events.jsonl").string());
        for (const auto& [ms, file] : shots)
            args += " --screenshot-at " + ShellQuote(ms + ":" + game.Path(file).string());
        std::string err;
        int code = run.desktop ? RunCommand(DesktopCommand(game, args), nullptr, &err)
                               : RunCommand(ShellQuote(BuildPath("vomarin")) + " --headless " +
                                                args + " " + ShellQuote(game.Dir().string()),
                                            nullptr, &err);
        ASSERT_EQ(code, 0) << run.name << ": " << err;
        ASSERT_NE(game.ReadFile("events.jsonl").find("\"answer\":6"), std::string::npos)
            << run.name << ": the quit box was not answered from the input file";
    }
    for (const auto& [ms, file] : shots) {
        std::string a = desktop.ReadFile(file), b = headless.ReadFile(file);
        ASSERT_FALSE(a.empty()) << file << " was not written by the desktop replay";
        EXPECT_TRUE(a == b) << file << " (at " << ms << " ms) differs from the headless picture";
    }
}

// The desktop's own box over the game's picture: answered by the test hook with
// its focused (default) button, while an expose during the box still repaints
// the picture around it. Without a main window the box has a window of its own.
TEST_F(Desktop, ItsOwnBoxAnswersWithTheDefaultButtonAndTheWindowKeepsRepainting) {
    struct BoxCase {
        const char* name;
        bool openSystem;
        const char* ask;  // icon, buttons, default of AskMessageBox
        const char* answer;
    };
    for (const BoxCase& c : std::initializer_list<BoxCase>{
             // Yes/No/Cancel with the second button default: No, result 6.
             {"box_in_window", true, "2, 3, 2", "dword:00000006"},
             // Retry/Cancel, first default: Retry, result 3.
             {"box_alone", false, "4, 4, 0", "dword:00000003"},
         }) {
        GameFolder game(c.name);
        std::string open = c.openSystem ? R"(
        OpenSystem 320, 240, 1, 4, s0, g0
        CreateBitmap 0, 320, 240, 0
        FillBitmap 0, 30, 120, 200, 255
        SetLayers 0
        Wait 300
)"
                                        : "";
        game.AddScripts({open + R"(
        SetMessageCaption "确认"
        SetMessageText "要退出游戏吗？"
        AskMessageBox g1, )" +
                         c.ask + R"(
        SelectRegistryKey "BoxTest"
        WriteRegistryNumber "answer", g1
        EndAllTasks
)"});
        fs::path boxShot = game.Path("box.png"), shot = game.Path("after.png");
        std::string err;
        int code = RunCommand(
            "VOMARIN_TEST_BOX_PRESS_MS=300 VOMARIN_TEST_BOX_SHOT=" + ShellQuote(boxShot.string()) +
                " " +
                DesktopCommand(game, "--config-dir " + ShellQuote(game.Path("config").string()) +
                                         " --screenshot " + ShellQuote(shot.string())),
            nullptr, &err);
        ASSERT_EQ(code, 0) << c.name << ": " << err;
        std::string settings;
        for (const auto& entry : fs::directory_iterator(game.Path("config")))
            settings += game.ReadFile("config/" + entry.path().filename().string());
        EXPECT_NE(settings.find("\"answer\"=" + std::string(c.answer)), std::string::npos)
            << c.name << ": the box gave the wrong answer\n"
            << settings;
        std::optional<RgbImage> box = ReadPng(boxShot.string());
        ASSERT_TRUE(box) << c.name << ": the box's picture was not written";
        if (!c.openSystem) continue;
        std::optional<RgbImage> after = ReadPng(shot.string());
        ASSERT_TRUE(after && after->width == box->width && after->height == box->height)
            << c.name << ": the box was not drawn in the main window";
        // Around the box the repaint shows the game's picture; in its middle, the box.
        EXPECT_EQ(box->At(2, 2), after->At(2, 2)) << c.name << ": the picture was not repainted";
        EXPECT_EQ(box->At(box->width - 3, box->height - 3), after->At(2, 2)) << c.name;
        EXPECT_NE(box->At(box->width / 2, box->height / 2),
                  after->At(box->width / 2, box->height / 2))
            << c.name << ": no box over the picture";
    }
}

TEST_F(Desktop, ASecondCopyEndsWhileTheFirstHasItsWindow) {
    GameFolder game("desktop_second_copy");
    game.AddScripts({R"(
        OpenSystem 64, 48, 1, 4, s0, g0
        Wait 4000
        EndAllTasks
)"});
    fs::path firstExit = game.Path("first.exit");
    RunCommand("(" + DesktopCommand(game, "") + "; echo $? >" + ShellQuote(firstExit.string()) +
               ") >/dev/null 2>&1 &");
    // Wait for the first copy's marker: it appears once its window exists.
    bool marked = false;
    for (int i = 0; i < 100 && !marked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const auto& entry : fs::directory_iterator(RuntimeFolder(game)))
            if (entry.path().extension() == ".sock") marked = true;
    }
    ASSERT_TRUE(marked) << "the first copy never opened its window";

    auto start = std::chrono::steady_clock::now();
    std::string out, err;
    int second = RunCommand(DesktopCommand(game, ""), &out, &err);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(second, 1);
    // No box, and one line on the terminal that says what happened.
    EXPECT_EQ(out, "");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("already running: its window was brought to the front"), std::string::npos)
        << err;
    EXPECT_LT(took, std::chrono::seconds(3)) << "the second copy ran the game";

    std::string firstCode;
    for (int i = 0; i < 200 && firstCode.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        firstCode = game.ReadFile("first.exit");
    }
    EXPECT_EQ(firstCode, "0\n");
}

// Without XDG_RUNTIME_DIR the single-instance socket goes into a folder of our
// own in the temporary folder. One that another user made, one others may
// enter, or a link in its place is never used (nor changed): the game says so
// and starts without the single-instance check.
TEST_F(Desktop, AForeignSocketFolderIsRefusedAndTheGameStillStarts) {
    struct Row {
        std::string name;
        std::function<void(const fs::path& folder)> make;  // empty: the engine makes it
        std::string stderrHas;
    };
    const std::vector<Row> rows = {
        {"made_by_the_engine", {}, ""},
        {"open_to_others",
         [](const fs::path& f) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0777);
         },
         "others may enter it"},
        {"a_link",
         [](const fs::path& f) {
             fs::create_directory(f.string() + "-real");
             ::chmod((f.string() + "-real").c_str(), 0700);
             fs::create_directory_symlink(f.string() + "-real", f);
         },
         "it is not a folder"},
        {"of_another_user",
         [](const fs::path& f) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0700);
             if (::chown(f.c_str(), 65534, 65534) != 0) fs::remove(f);
         },
         "belongs to another user"},
    };
    for (const Row& row : rows) {
        GameFolder game("desktop_socket_" + row.name);
        game.AddScripts({R"(
        OpenSystem 64, 48, 1, 4, s0, g0
        Wait 300
        EndAllTasks
)"});
        // Short: a socket's path has at most 107 bytes.
        char pattern[] = "/tmp/vomarin-tmpdir-XXXXXX";
        const fs::path tmp = ::mkdtemp(pattern);
        const fs::path folder = tmp / ("vomarin-" + std::to_string(::getuid()));
        if (row.make) row.make(folder);
        if (row.make && !fs::exists(fs::symlink_status(folder))) {
            fs::remove_all(tmp);
            continue;  // a file system that cannot give a folder to another user
        }
        const fs::file_status before = fs::symlink_status(folder);
        std::string out, err;
        int code =
            RunCommand("env -u XDG_RUNTIME_DIR TMPDIR=" + ShellQuote(tmp.string()) +
                           " DISPLAY=" + display_ + " SDL_AUDIODRIVER=dummy " +
                           ShellQuote(BuildPath("vomarin")) + " " + ShellQuote(game.Dir().string()),
                       &out, &err);
        EXPECT_EQ(code, 0) << row.name << ": " << err;
        if (row.stderrHas.empty()) {
            EXPECT_EQ(err.find("single-instance"), std::string::npos) << row.name << ": " << err;
            struct stat st {};
            ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << row.name;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << row.name;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << row.name;
        } else {
            EXPECT_NE(err.find(row.stderrHas), std::string::npos) << row.name << ": " << err;
            EXPECT_NE(err.find("running without the single-instance check"), std::string::npos)
                << row.name << ": " << err;
            // Nothing was changed or created in what is not ours.
            EXPECT_EQ(fs::symlink_status(folder).permissions(), before.permissions()) << row.name;
            EXPECT_EQ(fs::symlink_status(folder).type(), before.type()) << row.name;
            for (const auto& e : fs::recursive_directory_iterator(tmp))
                EXPECT_NE(e.path().extension(), ".sock") << row.name << ": " << e.path();
        }
        fs::remove_all(tmp);
    }
}

// A stop signal ends the desktop game as closing its window does: the frame
// finishes, the single-instance socket is removed, the exit code is 0.
TEST_F(Desktop, AStopSignalEndsTheGameAndRemovesItsSocket) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        GameFolder game("desktop_signal_" + std::to_string(signal));
        game.AddScripts({R"(
        OpenSystem 64, 48, 1, 4, s0, g0
        Wait 100000
        EndAllTasks
)"});
        const fs::path pidFile = game.Path("pid"), codeFile = game.Path("code"),
                       errFile = game.Path("err");
        // The shell's pid becomes the engine's (exec); the outer shell keeps its exit code.
        RunCommand("(sh -c " +
                   ShellQuote("echo $$ >" + ShellQuote(pidFile.string()) + "; exec env " +
                              DesktopCommand(game, "")) +
                   " 2>" + ShellQuote(errFile.string()) + "; echo $? >" +
                   ShellQuote(codeFile.string()) + ") >/dev/null 2>&1 &");
        fs::path socket;
        for (int i = 0; i < 100 && socket.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const auto& entry : fs::directory_iterator(RuntimeFolder(game)))
                if (entry.path().extension() == ".sock") socket = entry.path();
        }
        ASSERT_FALSE(socket.empty()) << signal << ": the game never opened its window";
        const pid_t pid = std::atoi(game.ReadFile("pid").c_str());
        ASSERT_GT(pid, 0);
        ::kill(pid, signal);
        std::string code;
        for (int i = 0; i < 200 && code.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            code = game.ReadFile("code");
        }
        EXPECT_EQ(code, "0\n") << signal << ": " << game.ReadFile("err");
        EXPECT_FALSE(fs::exists(socket)) << signal << ": the socket was left behind";
        EXPECT_NE(game.ReadFile("err").find("the game ends after this frame"), std::string::npos)
            << signal << ": " << game.ReadFile("err");
    }
}

// Clicking the main window's close box while a Yes/No box is open does nothing
// to the game: the box is answered and the game goes on instead of quitting.
TEST_F(Desktop, TheCloseBoxDuringABoxIsNotCarriedOutAfterIt) {
    GameFolder game("desktop_close_during_box");
    game.AddScripts({R"(
        OpenSystem 160, 120, 1, 4, s0, g0
        CreateBitmap 0, 160, 120, 0
        SetLayers 0
        Wait 200
        SetMessageCaption "确认"
        SetMessageText "要退出游戏吗？"
        AskMessageBox g1, 4, 2, 2
        SelectRegistryKey "BoxTest"
        WriteRegistryNumber "answer", g1
        Wait 500
        WriteRegistryNumber "after", 1
        EndAllTasks
)"});
    std::string err;
    int code = RunCommand(
        "VOMARIN_TEST_BOX_CLOSE_MS=100 VOMARIN_TEST_BOX_PRESS_MS=400 " +
            DesktopCommand(game, "--config-dir " + ShellQuote(game.Path("config").string())),
        nullptr, &err);
    ASSERT_EQ(code, 0) << err;
    std::string settings;
    for (const auto& entry : fs::directory_iterator(game.Path("config")))
        if (entry.path().extension() == ".reg")
            settings += game.ReadFile("config/" + entry.path().filename().string());
    EXPECT_NE(settings.find("\"answer\"=dword:00000006"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"after\"=dword:00000001"), std::string::npos)
        << "the game quit after the box\n"
        << settings;
}

// The scene of the scaling tests: edges, single-pixel lines and colours that
// show a misplaced or wrongly sampled picture.
const char* kScaleScene = R"(
        OpenSystem 96, 64, 1, 4, s0, g0
        CreateBitmap 0, 96, 64, 0
        FillBitmap 0, 200, 30, 10, 255
        FillBitmapRect 0, 10, 10, 20, 8, 0, 255, 0, 255
        FillBitmapRect 0, 40, 30, 7, 13, 20, 40, 250, 255
        FillBitmapRect 0, 1, 50, 90, 1, 255, 255, 255, 255
        FillBitmapRect 0, 0, 0, 1, 64, 255, 255, 0, 255
        SetLayers 0
)";

// The game's picture as the headless backend presents it at the end.
std::optional<RgbImage> HeadlessPicture(const GameFolder& game) {
    RunResult headless = game.Run({"--screenshot", game.Path("headless.png").string()});
    EXPECT_EQ(headless.exitCode, 0) << headless.stderrText;
    return ReadPng(game.Path("headless.png").string());
}

// The window's read-back picture against the headless one placed at `dest`
// and scaled by nearest neighbour: every window pixel inside is the headless
// pixel its centre falls on (or, where rounding may differ, a neighbour);
// outside, black.
void ExpectScaled(const RgbImage& window, const RgbImage& game, int dx, int dy, int dw, int dh,
                  bool exact, const std::string& name) {
    int wrong = 0;
    for (int y = 0; y < window.height && wrong < 5; ++y) {
        for (int x = 0; x < window.width && wrong < 5; ++x) {
            auto got = window.At(x, y);
            if (x < dx || y < dy || x >= dx + dw || y >= dy + dh) {
                if (got != std::array<uint8_t, 3>{0, 0, 0}) {
                    ++wrong;
                    ADD_FAILURE() << name << ": bar pixel " << x << "," << y << " is not black";
                }
                continue;
            }
            const int sx = int((int64_t(x - dx) * 2 + 1) * game.width / (2 * int64_t(dw)));
            const int sy = int((int64_t(y - dy) * 2 + 1) * game.height / (2 * int64_t(dh)));
            bool ok = got == game.At(sx, sy);
            for (int ny = std::max(0, sy - 1);
                 !exact && !ok && ny <= std::min(game.height - 1, sy + 1); ++ny)
                for (int nx = std::max(0, sx - 1); !ok && nx <= std::min(game.width - 1, sx + 1);
                     ++nx)
                    ok = got == game.At(nx, ny);
            if (!ok) {
                ++wrong;
                ADD_FAILURE() << name << ": pixel " << x << "," << y << " is not the game's " << sx
                              << "," << sy;
            }
        }
    }
}

TEST_F(Desktop, AScaledWindowShowsTheHeadlessPictureScaled) {
    GameFolder game("desktop_scaled");
    game.AddScripts({std::string(kScaleScene) + R"(
        Wait 700
        EndAllTasks
)"});
    std::optional<RgbImage> expected = HeadlessPicture(game);
    ASSERT_TRUE(expected);
    struct Row {
        const char* args;
        int windowW, windowH;
        int dx, dy, dw, dh;  // where the picture lands, by the mode's rule
    };
    for (const Row& r : std::initializer_list<Row>{
             {"--scale 3", 288, 192, 0, 0, 288, 192},
             {"--scale 2 --scale-mode integer --filter smooth", 192, 128, 0, 0, 192, 128},
         }) {
        fs::path shot = game.Path("scaled.png");
        fs::remove(shot);
        std::string err;
        int code = RunCommand(DesktopCommand(game, std::string(r.args) + " --screenshot " +
                                                       ShellQuote(shot.string())),
                              nullptr, &err);
        ASSERT_EQ(code, 0) << r.args << ": " << err;
        std::optional<RgbImage> got = ReadPng(shot.string());
        ASSERT_TRUE(got) << r.args;
        ASSERT_EQ(got->width, r.windowW) << r.args;
        ASSERT_EQ(got->height, r.windowH) << r.args;
        // Whole multiples are drawn nearest whatever the filter: exact.
        ExpectScaled(*got, *expected, r.dx, r.dy, r.dw, r.dh, true, r.args);
    }
}

// The player resizes the window (xdotool, as a window manager would): the
// picture follows, letterboxed by the scale mode.
TEST_F(Desktop, AResizedWindowLetterboxesThePicture) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder game("desktop_resized");
    game.AddScripts({std::string(kScaleScene) + R"(
        Wait 4000
        EndAllTasks
)"});
    std::optional<RgbImage> expected = HeadlessPicture(game);
    ASSERT_TRUE(expected);
    struct Row {
        const char* mode;
        int dx, dy, dw, dh;  // in a 500 x 300 window
    };
    for (const Row& r : std::initializer_list<Row>{
             {"fit", 25, 0, 450, 300},
             {"integer", 58, 22, 384, 256},
             {"stretch", 0, 0, 500, 300},
         }) {
        fs::path shot = game.Path(std::string("resized-") + r.mode + ".png");
        std::string pid;
        RunCommand("(" +
                       DesktopCommand(game, std::string("--scale-mode ") + r.mode +
                                                " --screenshot " + ShellQuote(shot.string())) +
                       ") >/dev/null 2>&1 & echo $!",
                   &pid);
        std::string err;
        int resized =
            RunCommand("DISPLAY=" + display_ +
                           " timeout 10 xdotool search --sync --onlyvisible --class vomarin"
                           " windowsize 500 300",
                       nullptr, &err);
        ASSERT_EQ(resized, 0) << err;
        for (int i = 0; i < 100 && ::kill(std::atoi(pid.c_str()), 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::optional<RgbImage> got = ReadPng(shot.string());
        ASSERT_TRUE(got) << r.mode;
        ASSERT_EQ(got->width, 500) << r.mode;
        ASSERT_EQ(got->height, 300) << r.mode;
        ExpectScaled(*got, *expected, r.dx, r.dy, r.dw, r.dh, false, r.mode);
    }
}

// Alt+Enter toggles the desktop's full screen, and the game's own state follows.
TEST_F(Desktop, AltEnterTogglesFullScreenAndTheGameSeesIt) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder game("desktop_alt_enter");
    game.AddScripts({R"(
        OpenSystem 96, 64, 1, 4, s0, g0
        CreateBitmap 0, 96, 64, 0
        SetLayers 0
        SelectRegistryKey "FullTest"
        GetFullScreen g1
        WriteRegistryNumber "before", g1
        Assign g2, 0
wait_for_key:
        Wait 100
        AddTo g2, 1
        GetFullScreen g1
        JumpIfGreater g2, 150, done
        JumpIfEqual g1, 0, wait_for_key
done:
        WriteRegistryNumber "after", g1
        Wait 300
        EndAllTasks
)"});
    std::string pid;
    RunCommand("(" +
                   DesktopCommand(
                       game, "--window --config-dir " + ShellQuote(game.Path("config").string())) +
                   ") >/dev/null 2>&1 & echo $!",
               &pid);
    // The key goes once the game has read its mode before it.
    for (int i = 0; i < 200 && SettingsText(game).find("\"before\"") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string err;
    ASSERT_EQ(PressInWindow("alt+Return", &err), 0) << err;
    for (int i = 0; i < 400 && ::kill(std::atoi(pid.c_str()), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string settings = SettingsText(game);
    EXPECT_NE(settings.find("\"before\"=dword:00000000"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"after\"=dword:00000001"), std::string::npos) << settings;
    // The mode is remembered for the next run.
    std::string prefs = game.ReadFile("config/preferences.ini");
    EXPECT_NE(prefs.find("fullscreen = yes"), std::string::npos) << prefs;
}

// The backlog in the real window: the wheel turned up (xdotool's button 4)
// opens it over the paused title, and the picture shown is the headless
// run's backlog, byte for byte; Alt+F4 still closes the window meanwhile.
TEST_F(Desktop, TheWheelOpensTheBacklogWithTheHeadlessPicture) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder game("desktop_backlog");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const fs::path shot = game.Path("desktop.png");
    std::string pid;
    RunCommand("(" +
                   DesktopCommand(game, "--window --config-dir " +
                                            ShellQuote(game.Path("config").string()) +
                                            " --screenshot " + ShellQuote(shot.string())) +
                   ") >/dev/null 2>&1 & echo $!",
               &pid);
    std::string err;
    // The title has settled well before the wheel turns.
    int sent = RunCommand("DISPLAY=" + display_ +
                              " timeout 20 xdotool search --sync --onlyvisible --class vomarin"
                              " windowfocus --sync sleep 2 mousemove --window %1 320 100 sleep 0.3"
                              " click 4 sleep 0.5 key alt+F4",
                          nullptr, &err);
    ASSERT_EQ(sent, 0) << err;
    for (int i = 0; i < 200 && ::kill(std::atoi(pid.c_str()), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(::kill(std::atoi(pid.c_str()), 0), 0) << "Alt+F4 did not close the window";

    const fs::path expected = game.Path("headless.png");
    RunResult headless =
        game.Run({"--screenshot", expected.string(), "--max-time", "2200"}, "2000 wheel 1\n");
    ASSERT_EQ(headless.exitCode, 0) << headless.stderrText;
    std::optional<RgbImage> a = ReadPng(shot.string()), b = ReadPng(expected.string());
    ASSERT_TRUE(a) << "the desktop wrote no picture";
    ASSERT_TRUE(b);
    EXPECT_TRUE(a->rgb == b->rgb) << "the desktop's backlog differs from the headless one";
}

// The window's last size is kept in the preferences and the next run starts
// at it; --scale wins over it for one run.
// Under a window manager (openbox: a frame with a title bar) the window
// opens where the player left it, run after run: the place saved is the
// client area's and is restored as the client area's, never as the frame's
// (which crept a title bar lower at every start until the window left the
// screen). Ten restarts, each with the place the last one saved.
TEST_F(Desktop, TheWindowsPlaceSurvivesTenRestartsUnderAWindowManager) {
    if (RunCommand("command -v openbox >/dev/null && command -v xprop >/dev/null") != 0)
        GTEST_SKIP() << "openbox or xprop is not installed";
    GameFolder game("desktop_window_place");
    game.AddScripts({std::string(kScaleScene) + R"(
        Wait 400
        EndAllTasks
)"});
    std::string pid;
    RunCommand("DISPLAY=" + display_ + " openbox >/dev/null 2>&1 & echo $!", &pid);
    const int wm = std::atoi(pid.c_str());
    struct StopWm {
        int pid;
        ~StopWm() {
            if (pid > 0) ::kill(pid, SIGTERM);
        }
    } stopWm{wm};
    // The window manager is there once it names itself on the root window.
    ASSERT_TRUE(WaitUntil([] {
        return RunCommand("DISPLAY=" + display_ +
                          " xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0;
    })) << "openbox did not start";
    const std::string config = "--window --config-dir " + ShellQuote(game.Path("config").string());
    auto place = [&game] {
        std::string prefs = game.ReadFile("config/preferences.ini");
        size_t at = prefs.rfind("window-position = ");
        return at == std::string::npos ? std::string("(none)")
                                       : prefs.substr(at + 18, prefs.find('\n', at) - at - 18);
    };
    game.WriteFile("config/preferences.ini", "[defaults]\nwindow-position = 120,90\n");
    for (int run = 1; run <= 10; ++run) {
        std::string err;
        ASSERT_EQ(RunCommand("timeout 20 env " + DesktopCommand(game, config), nullptr, &err), 0)
            << "run " << run << ": " << err;
        EXPECT_EQ(place(), "120,90") << "after run " << run;
        if (place() != "120,90") break;
    }
}

TEST_F(Desktop, ThePreferencesKeepTheWindowsSize) {
    GameFolder game("desktop_prefs");
    game.AddScripts({std::string(kScaleScene) + R"(
        Wait 300
        EndAllTasks
)"});
    const std::string config = " --config-dir " + ShellQuote(game.Path("config").string());
    std::string err;
    ASSERT_EQ(RunCommand(DesktopCommand(game, "--scale 2" + config), nullptr, &err), 0) << err;
    std::string prefs = game.ReadFile("config/preferences.ini");
    EXPECT_NE(prefs.find("window-size = 192x128"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("fullscreen = no"), std::string::npos) << prefs;
    // Under the game's identity (its .ini's base name and 8 hex digits), not its path.
    EXPECT_TRUE(std::regex_search(prefs, std::regex(R"(\n\[game game-[0-9a-f]{8}\]\n)"))) << prefs;
    EXPECT_EQ(prefs.find("[game " + fs::absolute(game.Dir()).lexically_normal().string()),
              std::string::npos)
        << prefs;
    // The next run, without --scale, opens at the remembered size.
    fs::path shot = game.Path("next.png");
    ASSERT_EQ(RunCommand(DesktopCommand(
                             game, config.substr(1) + " --screenshot " + ShellQuote(shot.string())),
                         nullptr, &err),
              0)
        << err;
    std::optional<RgbImage> got = ReadPng(shot.string());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 192);
    EXPECT_EQ(got->height, 128);
}

}  // namespace

namespace {

// The value boxes of an event log, in order.
std::vector<std::string> ValueBoxes(const std::string& events) {
    std::vector<std::string> out;
    std::istringstream lines(events);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"ev\":\"messagebox\"") == std::string::npos) continue;
        size_t at = line.find("\"text\":\"");
        if (at == std::string::npos) continue;
        at += 8;
        out.push_back(line.substr(at, line.find('"', at) - at));
    }
    return out;
}

}  // namespace

// In the real window too, a pointer that leaves the window's outer rectangle
// leaves MousePosition at its last point over the window.
TEST_F(Desktop, APointerOutsideTheWindowLeavesTheLastPointOverIt) {
    GameFolder game("desktop_pointer_outside");
    game.AddScripts({R"(
        OpenSystem 160, 96, 1, 4, s0, g9
        Wait 150
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        Wait 200
        GetMouse g0, g1
        ShowValueBox "x", g0
        ShowValueBox "y", g1
        EndAllTasks
)"});
    game.WriteFile("input.txt", "100 move 10 20\n300 move 500 300\n");
    std::string err;
    int code = RunCommand(
        DesktopCommand(game, "--input " + ShellQuote(game.Path("input.txt").string()) +
                                 " --events " + ShellQuote(game.Path("events.jsonl").string())),
        nullptr, &err);
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(ValueBoxes(game.ReadFile("events.jsonl")),
              (std::vector<std::string>{"10", "20", "10", "20"}));
}

// Alt+Q in the window takes the quick slot into the game's data folder, Alt+L
// goes back to it once the engine's box is answered Yes (its default): the
// game's counter, which only ever counts up, is seen counting from the saved
// value again.
TEST_F(Desktop, TheQuickKeysGoBackToTheQuickSlot) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder game("desktop_quick_slot");
    game.AddScripts({R"(
        OpenSystem 96, 64, 1, 4, s0, g0
        CreateBitmap 0, 96, 64, 0
        SetLayers 0
        SelectRegistryKey "QuickTest"
        Assign g2, 0
count:
        Wait 100
        AddTo g2, 1
        WriteRegistryNumber "count", g2
        JumpIfGreater g2, 250, done
        Jump count
done:
        EndAllTasks
)"});
    const fs::path data = game.Path("data");
    std::string pid;
    RunCommand("(XDG_DATA_HOME=" + ShellQuote(data.string()) + " VOMARIN_TEST_BOX_PRESS_MS=300 " +
                   DesktopCommand(
                       game, "--window --config-dir " + ShellQuote(game.Path("config").string())) +
                   ") >" + ShellQuote(game.Path("stderr.txt").string()) + " 2>&1 & echo $!",
               &pid);
    const int engine = std::atoi(pid.c_str());
    auto count = [&game] {
        std::string text = SettingsText(game);
        size_t at = text.find("\"count\"=dword:");
        return at == std::string::npos ? 0L : std::stol(text.substr(at + 14, 8), nullptr, 16);
    };
    auto waitFor = [&](const std::function<bool(long)>& until) {
        for (int i = 0; i < 200; ++i) {
            if (until(count())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    };
    auto press = [](const char* key) {
        std::string err;
        EXPECT_EQ(PressInWindow(key, &err), 0) << key << ": " << err;
    };
    ASSERT_TRUE(waitFor([](long n) { return n >= 5; })) << "the game does not count";
    press("alt+q");
    fs::path quick;
    bool written = false;
    for (int i = 0; i < 200 && !written; ++i) {
        quick = GameDataDir(data, "game") / "quick.snap";
        written = fs::exists(quick);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(written) << "no quick slot in " << quick;
    const long saved = count();
    ASSERT_TRUE(waitFor([saved](long n) { return n >= saved + 10; }));
    press("alt+l");
    EXPECT_TRUE(waitFor([saved](long n) { return n < saved + 5; }))
        << "the counter did not go back to about " << saved << " (now " << count() << ")\n"
        << game.ReadFile("stderr.txt");
    EndAndWait(engine);
    EXPECT_EQ(game.ReadFile("stderr.txt").find("cannot be restored"), std::string::npos)
        << game.ReadFile("stderr.txt");
}

// Alt+L in the real window: the game goes back to the quick slot in the same
// window, which is never unmapped, stays where the player moved it, keeps the
// focus, and shows the quick slot's picture (red) instead of the later one (blue).
TEST_F(Desktop, TheQuickLoadKeepsTheWindowWhereThePlayerHasIt) {
    if (RunCommand("command -v xdotool >/dev/null && command -v xev >/dev/null") != 0)
        GTEST_SKIP() << "xdotool or xev is not installed";
    GameFolder game("desktop_quick_window");
    game.AddScripts({R"(
        OpenSystem 1024, 768, 1, 4, s0, g0
        CreateBitmap 0, 1024, 768, 0
        FillBitmap 0, 200, 30, 10, 255
        SetLayers 0
        SelectRegistryKey "QuickTest"
        Assign g2, 0
count:
        Wait 100
        AddTo g2, 1
        WriteRegistryNumber "count", g2
        JumpIfGreater g2, 400, done
        JumpIfGreater g2, 20, blue
        Jump count
blue:
        FillBitmap 0, 10, 30, 200, 255
        Jump count
done:
        EndAllTasks
)"});
    const fs::path data = game.Path("data"), shot = game.Path("desktop.png");
    std::string pid;
    // The engine's box asking whether to go back is answered at once; it
    // shows inside the window, which is wide enough for its line.
    RunCommand("(XDG_DATA_HOME=" + ShellQuote(data.string()) + " VOMARIN_TEST_BOX_PRESS_MS=300 " +
                   DesktopCommand(game, "--window --no-notices --config-dir " +
                                            ShellQuote(game.Path("config").string()) +
                                            " --screenshot " + ShellQuote(shot.string())) +
                   ") >" + ShellQuote(game.Path("stderr.txt").string()) + " 2>&1 & echo $!",
               &pid);
    const int engine = std::atoi(pid.c_str());
    auto count = [&game] { return SettingsNumber(game, "count"); };
    auto waitFor = [&](const std::function<bool(long)>& until) {
        return WaitUntil([&] { return until(count()); });
    };
    auto xdotool = [](const std::string& args) {
        std::string out, err;
        EXPECT_EQ(RunCommand("DISPLAY=" + display_ + " timeout 10 xdotool " + args, &out, &err), 0)
            << args << ": " << err;
        return out;
    };
    ASSERT_TRUE(waitFor([](long n) { return n >= 3; })) << "the game does not count";
    const std::string window = xdotool("search --sync --onlyvisible --class vomarin | head -n 1");
    const std::string id = window.substr(0, window.find('\n'));
    ASSERT_FALSE(id.empty());
    std::string xevPid;
    RunCommand("DISPLAY=" + display_ + " xev -id " + id + " -event structure >" +
                   ShellQuote(game.Path("xev.txt").string()) + " 2>&1 & echo $!",
               &xevPid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The player moves the window away from the centre the game gave it.
    xdotool("windowmove --sync " + id + " 40 50 windowfocus --sync " + id);
    const std::string placed = xdotool("getwindowgeometry " + id);
    xdotool("key alt+q");
    fs::path quick = GameDataDir(data, "game") / "quick.snap";
    for (int i = 0; i < 200 && !fs::exists(quick); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        quick = GameDataDir(data, "game") / "quick.snap";
    }
    ASSERT_TRUE(fs::exists(quick)) << "no quick slot in " << quick;
    const long saved = count();
    ASSERT_LT(saved, 15) << "the quick slot came too late for the test";
    ASSERT_TRUE(waitFor([](long n) { return n >= 23; }));
    xdotool("key alt+l");
    EXPECT_TRUE(waitFor([saved](long n) { return n < saved + 5; }))
        << "the counter did not go back to about " << saved << "\n"
        << game.ReadFile("stderr.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(xdotool("getwindowgeometry " + id), placed) << "the window moved";
    EXPECT_EQ(xdotool("search --onlyvisible --class vomarin"), window) << "another window";
    EXPECT_EQ(xdotool("getwindowfocus"), id + "\n") << "the window lost the focus";
    ::kill(std::atoi(xevPid.c_str()), SIGTERM);
    ASSERT_TRUE(EndAndWait(engine)) << "the game did not end";
    const std::string events = game.ReadFile("xev.txt");
    EXPECT_NE(events.find("ConfigureNotify"), std::string::npos) << "xev saw nothing: " << events;
    EXPECT_EQ(events.find("UnmapNotify"), std::string::npos) << "the window was hidden:\n"
                                                             << events;
    EXPECT_LT(count(), 20) << "the game drew blue again before the window closed";
    // The quick slot's moment as a plain run shows it.
    RunResult headless =
        game.Run({"--screenshot", game.Path("headless.png").string(), "--max-time", "1000"});
    ASSERT_EQ(headless.exitCode, 0) << headless.stderrText;
    std::optional<RgbImage> got = ReadPng(shot.string()),
                            want = ReadPng(game.Path("headless.png").string());
    ASSERT_TRUE(got) << "the desktop wrote no picture";
    ASSERT_TRUE(want);
    EXPECT_TRUE(got->rgb == want->rgb) << "the window does not show the quick slot's picture";
}

// A quick slot taken in a window, gone back to in full screen: the window
// stays in full screen as the player has it, and the game reads that mode.
TEST_F(Desktop, TheQuickLoadKeepsTheFullScreenThePlayerChose) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder game("desktop_quick_full");
    game.AddScripts({R"(
        OpenSystem 320, 240, 1, 4, s0, g0
        CreateBitmap 0, 320, 240, 0
        SetLayers 0
        SelectRegistryKey "QuickTest"
        Assign g2, 0
count:
        Wait 100
        AddTo g2, 1
        GetFullScreen g1
        WriteRegistryNumber "full", g1
        WriteRegistryNumber "count", g2
        JumpIfGreater g2, 400, done
        Jump count
done:
        EndAllTasks
)"});
    const fs::path data = game.Path("data");
    std::string pid;
    RunCommand("(XDG_DATA_HOME=" + ShellQuote(data.string()) + " VOMARIN_TEST_BOX_PRESS_MS=300 " +
                   DesktopCommand(
                       game, "--window --config-dir " + ShellQuote(game.Path("config").string())) +
                   ") >" + ShellQuote(game.Path("stderr.txt").string()) + " 2>&1 & echo $!",
               &pid);
    const int engine = std::atoi(pid.c_str());
    auto number = [&game](const char* name) { return SettingsNumber(game, name); };
    auto press = [](const char* key) {
        std::string err;
        EXPECT_EQ(PressInWindow(key, &err), 0) << key << ": " << err;
    };
    ASSERT_TRUE(WaitUntil([&] { return number("count") >= 3; })) << "the game does not count";
    press("alt+q");
    fs::path quick;
    ASSERT_TRUE(WaitUntil([&] {
        quick = GameDataDir(data, "game") / "quick.snap";
        return fs::exists(quick);
    })) << "no quick slot in "
        << quick;
    const long saved = number("count");
    press("alt+Return");
    ASSERT_TRUE(WaitUntil([&] { return number("full") == 1; })) << "no full screen";
    ASSERT_TRUE(WaitUntil([&] { return number("count") >= saved + 10; }));
    press("alt+l");
    EXPECT_TRUE(WaitUntil([&] { return number("count") < saved + 5; }))
        << "the counter did not go back to about " << saved << "\n"
        << game.ReadFile("stderr.txt");
    // Two turns after the restore the game has read its mode again.
    const long back = number("count");
    EXPECT_TRUE(WaitUntil([&] { return number("count") >= back + 2; }));
    EXPECT_EQ(number("full"), 1) << "the restore left full screen";
    EXPECT_TRUE(EndAndWait(engine)) << "the game did not end";
}

// Two games whose .ini files have the same name (an original and its
// translation usually do) keep their own data: each its own quick slot and
// seen messages, the first game's quick slot untouched by the second's Alt+Q,
// and each Alt+L goes back to its own game's slot without a refusal.
TEST_F(Desktop, TwoGamesOfTheSameIniNameKeepTheirOwnQuickSlotsAndSeenMessages) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder original("desktop_same_ini_original"), translation("desktop_same_ini_translation");
    const fs::path data = original.Path("shared-data");
    auto make = [](GameFolder& game, const std::string& line) {
        game.AddScripts({R"(
        AssignText s15, ""
        OpenSystem 320, 240, 1, 4, s15, g31
        CreateBitmap 0, 320, 240, 0
        CreateBitmap 1, 320, 240, 0
        SetLayers 1
        ShowLayer 1, 1
        ShowText 1, 0, ")" +
                         line + R"("
        Wait 30000
        EndAllTasks
)"});
    };
    make(original, "原来的话");
    make(translation, "翻译的话");
    // One run: the message shown, Alt+Q, Alt+L, then the end (the seen
    // messages are written as the game ends).
    auto play = [&](GameFolder& game, size_t quickSlotsAfter) {
        std::string pid;
        RunCommand(
            "(XDG_DATA_HOME=" + ShellQuote(data.string()) + " VOMARIN_TEST_BOX_PRESS_MS=300 " +
                DesktopCommand(
                    game, "--window --config-dir " + ShellQuote(game.Path("config").string())) +
                ") >" + ShellQuote(game.Path("stderr.txt").string()) + " 2>&1 & echo $!",
            &pid);
        const int engine = std::atoi(pid.c_str());
        std::string err;
        EXPECT_EQ(PressInWindow("alt+q", &err), 0) << err;
        auto quickSlots = [&] {
            size_t n = 0;
            for (const fs::path& dir : GameDataDirs(data, "game"))
                n += fs::exists(dir / "quick.snap") ? 1 : 0;
            return n;
        };
        EXPECT_TRUE(WaitUntil([&] { return quickSlots() >= quickSlotsAfter; }))
            << "no quick slot of its own\n"
            << game.ReadFile("stderr.txt");
        EXPECT_EQ(PressInWindow("alt+l", &err), 0) << err;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        EXPECT_TRUE(EndAndWait(engine)) << "the game did not end";
        return game.ReadFile("stderr.txt");
    };
    const std::string first = play(original, 1);
    ASSERT_EQ(GameDataDirs(data, "game").size(), 1u) << first;
    const fs::path originalDir = GameDataDirs(data, "game").front();
    const std::string originalQuick = ReadAll(originalDir / "quick.snap");
    const std::string originalSeen = ReadAll(originalDir / "seen.txt");
    ASSERT_FALSE(originalQuick.empty());
    const std::string second = play(translation, 2);
    const std::vector<fs::path> dirs = GameDataDirs(data, "game");
    ASSERT_EQ(dirs.size(), 2u) << "the two games share their data folder\n" << second;
    const fs::path translationDir = dirs[0] == originalDir ? dirs[1] : dirs[0];
    EXPECT_EQ(ReadAll(originalDir / "quick.snap"), originalQuick)
        << "the second game replaced the first one's quick slot";
    EXPECT_EQ(ReadAll(originalDir / "seen.txt"), originalSeen);
    const std::string translationSeen = ReadAll(translationDir / "seen.txt");
    EXPECT_FALSE(originalSeen.empty()) << first;
    EXPECT_FALSE(translationSeen.empty()) << second;
    EXPECT_NE(originalSeen, translationSeen) << "one list of seen messages for both games";
    for (const std::string& err : {first, second}) {
        EXPECT_EQ(err.find("cannot be restored"), std::string::npos) << err;
        EXPECT_EQ(err.find("another game"), std::string::npos) << err;
    }
    // Each folder says which game it is.
    EXPECT_NE(ReadAll(originalDir / "game.txt").find(original.Path("game.ini").string()),
              std::string::npos)
        << ReadAll(originalDir / "game.txt");
    EXPECT_NE(ReadAll(translationDir / "game.txt").find(translation.Path("game.ini").string()),
              std::string::npos);
}

// In the real window: Alt+Q's notice at the picture's bottom left and
// fast-forward's mark in the top right corner while Ctrl is held, drawn over
// the game's picture (the window's last picture, written as the game ends,
// against a run of the same game without them). The pictures stay in the
// test's folder: notice.png, plain.png.
TEST_F(Desktop, TheQuickSaveNoticeAndTheFastForwardMarkShowInTheWindow) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder game("desktop_notice");
    game.AddScripts({R"(
        OpenSystem 320, 240, 1, 4, s0, g0
        CreateBitmap 0, 320, 240, 0
        FillBitmap 0, 40, 120, 60, 255
        SetLayers 0
        Wait 30000
        EndAllTasks
)"});
    const std::string keys = "key alt+q sleep 0.3 keydown Control_L sleep 0.3";
    std::optional<RgbImage> shown = ShotAfterKeys(game, "notice.png", "", keys);
    RunCommand("DISPLAY=" + display_ + " xdotool keyup Control_L");
    const std::string said = game.ReadFile("stderr.txt");
    std::optional<RgbImage> plain = ShotAfterKeys(game, "plain.png", "--no-notices", "sleep 0.3");
    ASSERT_TRUE(shown && plain) << "the desktop wrote no picture";
    ASSERT_EQ(shown->width, plain->width);
    // Where the two differ: the notice's band at the bottom left and the mark's corner.
    int bottomLeft = 0, corner = 0, elsewhere = 0;
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x) {
            if (shown->At(x, y) == plain->At(x, y)) continue;
            if (y >= shown->height - 60 && x < shown->width * 3 / 4)
                ++bottomLeft;
            else if (y < 30 && x >= shown->width - 80)
                ++corner;
            else
                ++elsewhere;
        }
    EXPECT_GT(bottomLeft, 200) << "no notice in the window";
    EXPECT_GT(corner, 200) << "no fast-forward mark in the window";
    EXPECT_EQ(elsewhere, 0);
    EXPECT_NE(said.find("snapshot written to"), std::string::npos) << said;
}

// Alt+M in the real window shows the engine's slot menu over the game as the
// headless run draws it; Esc takes it away and the game's picture is back.
TEST_F(Desktop, TheSlotMenuShowsInTheWindowAndEscClosesIt) {
    if (RunCommand("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameFolder game("desktop_slot_menu");
    game.AddScripts({R"(
        OpenSystem 320, 240, 1, 4, s0, g0
        CreateBitmap 0, 320, 240, 0
        FillBitmap 0, 40, 120, 60, 255
        FillBitmapRect 0, 20, 20, 80, 40, 230, 200, 40, 255
        SetLayers 0
        Wait 30000
        EndAllTasks
)"});
    auto headless = [&](const std::string& name, const std::string& input) {
        RunResult r = game.Run({"--data-dir", game.Path("headless-data").string(), "--screenshot",
                                game.Path(name).string(), "--max-time", "1000"},
                               input);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return ReadPng(game.Path(name).string());
    };
    std::optional<RgbImage> menu = ShotAfterKeys(game, "menu.png", "", "key alt+m sleep 0.5"),
                            closed = ShotAfterKeys(game, "closed.png", "",
                                                   "key alt+m sleep 0.5 key Escape sleep 0.5"),
                            menuWanted = headless("menu-headless.png", "500 key 0x4D alt\n"),
                            plain = headless("plain.png", "");
    ASSERT_TRUE(menu && closed) << "the desktop wrote no picture";
    ASSERT_TRUE(menuWanted && plain);
    EXPECT_FALSE(menuWanted->rgb == plain->rgb) << "the headless run shows no menu";
    EXPECT_TRUE(menu->rgb == menuWanted->rgb) << "the window does not show the slot menu";
    EXPECT_TRUE(closed->rgb == plain->rgb) << "the menu left something in the window";
}

// Three choices, then the engine's box; the registry keeps what was chosen.
const char* const kPadChoiceGame = R"(
        AssignText s15, ""
        OpenSystem 320, 240, 1, 4, s15, g31
        CreateBitmap 0, 320, 240, 0
        CreateBitmap 1, 320, 240, 0
        SetLayers 1
        ShowLayer 1, 1
        BeginChoiceMenu 1, 0
        AssignText s1, "第一个选项"
        AssignText s2, "第二个选项"
        AssignText s3, "第三个选项"
        AddChoice 0, 10, 10, s1
        AddChoice 1, 10, 40, s2
        AddChoice 2, 10, 70, s3
        RunChoiceMenu g0
        SetMessageCaption "确认"
        SetMessageText "要退出游戏吗？"
        AskMessageBox g1, 2, 3, 0
        SelectRegistryKey "PadTest"
        WriteRegistryNumber "chosen", g0
        WriteRegistryNumber "answer", g1
        EndAllTasks
)";

// A gamepad on SDL's virtual joystick (the VOMARIN_TEST_PAD hook) walks the
// choice menu to its second item and A selects it; then it moves the focus of
// the engine's own box from Yes to No and A presses it. Once with the d-pad,
// plugged in while the game runs, pulled out and plugged in again mid-way (it
// forgets nothing the game has seen); once with the left stick (down, down,
// up, down).
TEST_F(Desktop, AGamepadAnswersAChoiceAndABoxWithItsDpadOrItsLeftStick) {
    struct Play {
        const char* name;
        size_t pluggedIn, pulledOut;  // the stderr lines of the pad
        const char* steps;
    };
    const Play plays[] = {
        {"dpad", 2, 1,
         "300:attach,800:dpdown,1100:detach,1400:attach,1900:dpdown,2300:a,2800:dpright,3100:a"},
        {"stick", 1, 0,
         "300:attach,800:lefty+,1100:lefty+,1400:lefty-,1700:lefty+,2000:a,2500:leftx+,2800:a"},
    };
    for (const Play& play : plays) {
        GameFolder game(std::string("desktop_gamepad_") + play.name);
        game.AddScripts({kPadChoiceGame});
        std::string err;
        ASSERT_EQ(RunWithTestPad(game, play.steps, err), 0) << play.name << ": " << err;
        EXPECT_EQ(SettingsNumber(game, "chosen"), 1) << play.name << ": " << err;
        EXPECT_EQ(SettingsNumber(game, "answer"), 6) << play.name << ": " << err;
        auto count = [&](const std::string& what) {
            size_t n = 0;
            for (size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("gamepad \"Vomarin test pad\" plugged in"), play.pluggedIn) << play.name;
        EXPECT_EQ(count("gamepad \"Vomarin test pad\" pulled out"), play.pulledOut) << play.name;
    }
}

// The settings panel in the window, driven by a gamepad (the VOMARIN_TEST_PAD
// hook): Back opens it, the d-pad goes down to the scale mode and right
// changes it, Back closes it; the preferences file has the new mode at once,
// and the game ended by itself as it would have.
TEST_F(Desktop, TheSettingsPanelChangesTheScaleModeFromAGamepad) {
    GameFolder game("desktop_settings_panel");
    game.AddScripts({R"(
        AssignText s15, ""
        OpenSystem 320, 240, 1, 4, s15, g31
        CreateBitmap 0, 320, 240, 0
        FillBitmap 0, 40, 80, 120, 255
        SetLayers 0
        Wait 2500
        EndAllTasks
)"});
    std::string err;
    ASSERT_EQ(RunWithTestPad(
                  game,
                  "300:attach,900:back,1300:dpdown,1500:dpdown,1700:dpdown,1900:dpdown,2100:dpdown,"
                  "2300:dpdown,2500:dpdown,2700:dpright,3100:back",
                  err),
              0)
        << err;
    const std::string prefs = game.ReadFile("config/preferences.ini");
    EXPECT_NE(prefs.find("scale-mode = integer\n"), std::string::npos) << prefs << err;
    EXPECT_EQ(prefs.find("skip-factor"), std::string::npos) << prefs;
    EXPECT_EQ(prefs.find("auto-delay"), std::string::npos) << prefs;
}

// The settings panel over the demo in the real window (a replay): the master
// volume stepped down at 6250 ms, the picture read from the window at 6400 ms
// is the headless one, the notice drawn over the panel's bottom, and the
// preferences file has the new volume.
TEST_F(Desktop, TheSettingsPanelsNoticeIsInTheWindowAsHeadless) {
    const std::string input =
        "box 6\n1000 move 320 242\n1200 lbutton\n1500 key 27\n1700 text 小明\n2000 key 13\n"
        "6000 key 0x4F alt\n6100 key 40\n6120 key 40\n6140 key 40\n6160 key 40\n"
        "6180 key 40\n6250 key 37\n7000 key 27\n";
    GameFolder desktop("desktop_settings_notice"), headless("desktop_settings_notice_headless");
    for (GameFolder* game : {&desktop, &headless}) {
        CopyDemo(*game);
        if (HasFatalFailure()) return;
        game->WriteFile("input.txt", input);
        const std::string args =
            "--config-dir " + ShellQuote(game->Path("config").string()) + " --input " +
            ShellQuote(game->Path("input.txt").string()) + " --ui-language en --max-time 7200" +
            " --screenshot-at " + ShellQuote("6200:" + game->Path("before.png").string()) +
            " --screenshot-at " + ShellQuote("6400:" + game->Path("notice.png").string());
        std::string err;
        const int code = game == &desktop
                             ? RunCommand(DesktopCommand(*game, args), nullptr, &err)
                             : RunCommand(ShellQuote(BuildPath("vomarin")) + " --headless " + args +
                                              " " + ShellQuote(game->Dir().string()),
                                          nullptr, &err);
        ASSERT_EQ(code, 0) << err;
        EXPECT_NE(game->ReadFile("config/preferences.ini").find("volume = 90\n"), std::string::npos)
            << game->ReadFile("config/preferences.ini");
    }
    const std::string shown = desktop.ReadFile("notice.png");
    ASSERT_FALSE(shown.empty()) << "the desktop replay wrote no picture";
    EXPECT_TRUE(shown == headless.ReadFile("notice.png")) << "the window's picture differs";
    std::optional<RgbImage> before = ReadPng(desktop.Path("before.png").string()),
                            notice = ReadPng(desktop.Path("notice.png").string());
    ASSERT_TRUE(before && notice);
    int rows = 0;
    for (int y = notice->height - 60; y < notice->height; ++y) {
        bool differ = false;
        for (int x = 0; x < notice->width && !differ; ++x)
            differ = notice->At(x, y) != before->At(x, y);
        rows += differ ? 1 : 0;
    }
    EXPECT_GT(rows, 8) << "no notice at the panel's bottom";
}
