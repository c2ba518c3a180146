// The settings panel's rows for the player's pace and sound: text speed, keep
// skipping after choices, master volume and mute. Each is changed by the
// keyboard, the wheel or the gamepad, written into the preferences at once,
// says so in a notice over the panel, and does what it says to the game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_story.h"
#include "tests/support/e2e.h"
#include "tests/support/png_read.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoSource = fs::path(VOMARIN_SOURCE_DIR) / "demo";

// The rows of the picture's bottom band (where notices are drawn) in which
// two pictures differ.
int BottomRowsThatDiffer(const RgbImage& a, const RgbImage& b, int band = 60) {
    int rows = 0;
    for (int y = std::max(0, a.height - band); y < a.height; ++y) {
        bool differ = false;
        for (int x = 0; x < a.width && !differ; ++x) differ = a.At(x, y) != b.At(x, y);
        rows += differ ? 1 : 0;
    }
    return rows;
}

struct RowCase {
    const char* name;
    std::vector<const char*> steps;  // after Alt+O, 20 ms apart; the last one changes the row
    const char* key;                 // the preference it writes
    const char* value;
    const char* language = "en";
};

class SettingsPanelRow : public ::testing::TestWithParam<RowCase> {};

// Opened at 6000; the steps select the row and change it at 6250. The
// picture at 6200 is the panel before the change, at 6400 the panel with
// the notice at its bottom, at 9000 (the notice's seconds over, the panel
// still open) the panel without it again.
TEST_P(SettingsPanelRow, WritesThePreferenceAtOnceAndSaysSoInANotice) {
    const RowCase& c = GetParam();
    GameFolder game(std::string("settings_row_") + c.name);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    std::string input = kToTheStory + "6000 key 0x4F alt\n";
    int at = 6250 - 20 * int(c.steps.size() - 1);
    for (const char* step : c.steps) {
        input += std::to_string(at) + " " + step + "\n";
        at += 20;
    }
    input += "9500 key 27\n";
    const std::string before = game.Path("before.png").string(),
                      after = game.Path("after.png").string(),
                      gone = game.Path("gone.png").string();
    RunResult r = game.Run(
        {"--ui-language", c.language, "--screenshot-at", "6200:" + before, "--screenshot-at",
         "6400:" + after, "--screenshot-at", "9000:" + gone, "--max-time", "9600"},
        input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string prefs = game.ReadFile("config/preferences.ini");
    EXPECT_EQ(ValuesOf(prefs, c.key), std::vector<std::string>{c.value}) << prefs;
    // Only that row's value was written (and the game's title, which every
    // write of the preferences carries).
    std::istringstream lines(prefs);
    int values = 0;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line.find(" = ") != std::string::npos &&
            line.rfind("title = ", 0) != 0)
            ++values;
    EXPECT_EQ(values, 1) << prefs;

    std::optional<RgbImage> a = ReadPng(before), b = ReadPng(after), g = ReadPng(gone);
    ASSERT_TRUE(a && b && g);
    const int noticeRows = BottomRowsThatDiffer(*a, *b);
    EXPECT_GT(noticeRows, 8) << "no notice over the panel";
    EXPECT_LT(noticeRows, 60) << "more than a notice";
    EXPECT_EQ(BottomRowsThatDiffer(*a, *g), 0) << "the notice stayed";
}

// A notice of the same change in each interface language: three pictures.
TEST(SettingsPanelRows, TheNoticeIsInTheInterfaceLanguage) {
    std::vector<std::vector<uint8_t>> bands;
    for (const char* language : {"en", "ja", "zh"}) {
        GameFolder game(std::string("settings_row_language_") + language);
        CopyDemo(game);
        if (HasFatalFailure()) return;
        const std::string after = game.Path("after.png").string();
        RunResult r = game.Run(
            {"--ui-language", language, "--screenshot-at", "6400:" + after, "--max-time", "6600"},
            kToTheStory +
                "6000 key 0x4F alt\n6100 key 40\n6110 key 40\n6120 key 40\n"
                "6130 key 40\n6140 key 40\n6150 key 40\n6250 key 13\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        std::optional<RgbImage> p = ReadPng(after);
        ASSERT_TRUE(p);
        const size_t from = size_t(p->height - 60) * size_t(p->width) * 3;
        bands.emplace_back(p->rgb.begin() + long(from), p->rgb.end());
    }
    EXPECT_NE(bands[0], bands[1]);
    EXPECT_NE(bands[0], bands[2]);
    EXPECT_NE(bands[1], bands[2]);
}

const char* const kDown = "key 40";
const char* const kRight = "key 39";
const char* const kLeft = "key 37";

INSTANTIATE_TEST_SUITE_P(
    Demo, SettingsPanelRow,
    ::testing::Values(
        RowCase{"text_speed_faster", {kRight}, "text-speed", "2"},
        RowCase{"text_speed_slower", {kLeft}, "text-speed", "0.5"},
        RowCase{"text_speed_instant", {kRight, kRight, kRight}, "text-speed", "instant"},
        RowCase{"skip_after_choices",
                {kDown, kDown, kDown, kDown, "key 13"},
                "skip-after-choices",
                "yes"},
        RowCase{"volume_down", {kDown, kDown, kDown, kDown, kDown, kLeft}, "volume", "90"},
        RowCase{"volume_by_the_wheel",
                {kDown, kDown, kDown, kDown, kDown, "wheel -1", "wheel -1", "wheel -1"},
                "volume",
                "70"},
        RowCase{"mute", {kDown, kDown, kDown, kDown, kDown, kDown, "key 13"}, "mute", "yes"},
        RowCase{
            "mute_from_the_gamepad",
            {"pad dpdown down", "pad dpdown up", "pad dpdown down", "pad dpdown up",
             "pad dpdown down", "pad dpdown up", "pad dpdown down", "pad dpdown up",
             "pad dpdown down", "pad dpdown up", "pad dpdown down", "pad dpdown up", "pad a down"},
            "mute",
            "yes",
            "ja"}),
    [](const ::testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A gradual reveal of eight characters, 100 ms apart: at the player's text
// speed F each step is 100 / F ms (a deadline is seen at the first 10 ms
// frame at or after it), so the script goes on eight such steps after the
// text was shown (instant: at once); 1x is exactly the run without the option.
TEST(TextSpeed, ScalesTheScriptsRevealAndNothingElse) {
    const std::string script = R"(
        AssignText s15, ""
        OpenSystem 320, 240, 1, 4, s15, g31
        CreateBitmap 0, 320, 240, 0
        CreateBitmap 1, 320, 240, 0
        SetLayers 1
        ShowLayer 1, 1
        SetRevealSpeed 100
        ShowText 1, 0, "一二三四五六七八"
        ShowValueBox "revealed", 1
        Wait 500
        EndAllTasks
)";
    struct Speed {
        const char* arg;  // "" = no option
        double factor;    // 0 = instant
    };
    struct Times {
        int64_t shown = -1, box = -1, exit = -1;
    };
    auto run = [&](const Speed& s) {
        GameFolder game(std::string("text_speed_") + (*s.arg ? s.arg : "none"));
        game.AddScripts({script});
        std::vector<std::string> args = {"--texthook", game.Path("hook.jsonl").string()};
        if (*s.arg) args.insert(args.end(), {"--text-speed", s.arg});
        RunResult r = game.Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        Times t;
        std::istringstream hook(game.ReadFile("hook.jsonl"));
        for (std::string line; std::getline(hook, line);)
            if (auto e = ParseEventLine(line)) t.shown = e->Num("t");
        auto boxes = r.All("messagebox");
        if (!boxes.empty()) t.box = boxes[0].Num("t");
        auto exits = r.All("exit");
        if (!exits.empty()) t.exit = exits.back().Num("t");
        return t;
    };
    const Times plain = run({"", 1});
    ASSERT_GE(plain.shown, 0);
    ASSERT_GE(plain.box, 0);
    // What the run adds beyond the eight steps of 100 ms (the frames around them).
    const int64_t beyond = plain.box - plain.shown - 800;
    EXPECT_GE(beyond, 0);
    EXPECT_LE(beyond, 30);
    for (const Speed& s :
         {Speed{"1", 1}, Speed{"0.5", 0.5}, Speed{"2", 2}, Speed{"4", 4}, Speed{"instant", 0}}) {
        const Times t = run(s);
        EXPECT_EQ(t.shown, plain.shown) << s.arg;
        const int64_t step = s.factor == 0 ? 0 : int64_t(std::ceil(100 / s.factor / 10)) * 10;
        if (s.factor == 0)
            EXPECT_LE(t.box - t.shown, beyond) << s.arg;
        else
            EXPECT_NEAR(double(t.box - t.shown), double(8 * step + beyond), 10) << s.arg;
        // The Wait after it is the game's own time, untouched.
        EXPECT_EQ(t.exit - t.box, plain.exit - plain.box) << s.arg;
        if (std::string(s.arg) == "1") {
            EXPECT_EQ(t.box, plain.box);
            EXPECT_EQ(t.exit, plain.exit);
        }
    }
}

TEST(TextSpeed, BadValuesAreRefused) {
    for (const char* bad : {"3", "0", "fast", "1x", ""}) {
        GameFolder game(std::string("text_speed_bad_") + (*bad ? bad : "empty"));
        game.AddScripts({"EndAllTasks\n"});
        RunResult r = game.Run({"--text-speed", bad});
        EXPECT_EQ(r.exitCode, 1) << bad;
        EXPECT_NE(r.stderrText.find("--text-speed"), std::string::npos) << r.stderrText;
    }
}

}  // namespace

namespace {

struct SkipCase {
    const char* name;
    std::vector<std::string> args;
    const char* panel;  // input that opens the panel and sets the row, or ""
    bool goesOn;
};

class KeepSkipping : public ::testing::TestWithParam<SkipCase> {};

// A first run reads the whole street branch; a second one skips the read
// text (Alt+S) up to the choice and chooses the street again. By default the
// skip ends at the choice: the street's first line waits for a click. Kept
// (the option, or the panel's row), it goes on through the street's lines,
// which were all read, without a click.
TEST_P(KeepSkipping, AfterAChoiceTheSkipEndsOrGoesOn) {
    const SkipCase& c = GetParam();
    GameFolder game(std::string("keep_skipping_") + c.name);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const std::string data = game.Path("data").string();
    RunResult first = game.Run({"--data-dir", data}, ReadAll(kDemoSource / "playthrough.txt"));
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    fs::remove(game.Path("save1.dat"));
    fs::remove_all(game.Path("config"));

    std::string input = std::string("box 6\n") + c.panel + R"(1000 move 320 242
1200 lbutton
1300 key 0x53 alt
1500 key 27
1700 text 小明
2000 key 13
3300 move 120 398
3500 lbutton
)";
    std::vector<std::string> args = {
        "--data-dir", data, "--texthook", game.Path("texts.jsonl").string(), "--max-time", "8000"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = game.Run(args, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<Shown> shown = TextsOf(game, "texts.jsonl");
    size_t choice = 0;
    while (choice < shown.size() && shown[choice].text != "去哪里？") ++choice;
    ASSERT_LT(choice, shown.size()) << "the skip never reached the choice";
    EXPECT_LT(shown[choice].t, 3300);
    // The street begins either way; its last line (the ending) comes without
    // a click only when the skip went on.
    auto after = [&](const std::string& text) -> int64_t {
        for (size_t i = choice + 1; i < shown.size(); ++i)
            if (shown[i].text == text) return shown[i].t;
        return -1;
    };
    EXPECT_GE(after("哟，小明，小雪！"), 3500) << "the street never began";
    const int64_t ending = after("感谢游玩 Vomarin 演示");
    if (c.goesOn) {
        EXPECT_GE(ending, 3500) << "the skip did not go on after the choice";
        EXPECT_LT(ending, 5500) << "the street's lines went by at the game's pace";
    } else {
        EXPECT_EQ(ending, -1) << "the skip went on after the choice";
    }
    if (*c.panel) {
        const std::string prefs = game.ReadFile("config/preferences.ini");
        EXPECT_EQ(ValuesOf(prefs, "skip-after-choices"), std::vector<std::string>{"yes"}) << prefs;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Demo, KeepSkipping,
    ::testing::Values(SkipCase{"by_default_it_ends", {}, "", false},
                      SkipCase{"the_option_keeps_it", {"--skip-after-choices"}, "", true},
                      SkipCase{"the_panel_keeps_it",
                               {},
                               "900 key 0x4F alt\n910 key 40\n920 key 40\n930 key 40\n"
                               "940 key 40\n950 key 13\n960 key 27\n",
                               true}),
    [](const ::testing::TestParamInfo<SkipCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The samples of a 16-bit PCM WAV file's data chunk; none when it is not one.
std::optional<std::vector<int16_t>> WavSamples(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            if (at + 8 + size > bytes.size()) return std::nullopt;
            std::vector<int16_t> samples(size / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// The demo's first seconds (its title music and the story's first sounds)
// at the player's volume: the output of 100% (and of no option) scaled,
// sample by sample, by (percent / 100)^2; muted, silence of the same length.
TEST(MasterVolume, ScalesTheOutputOverTheGamesOwnMixer) {
    struct Level {
        std::vector<std::string> args;
        const char* name;
        double gain;
    };
    auto capture = [](const Level& l) {
        GameFolder game(std::string("master_volume_") + l.name);
        CopyDemo(game);
        std::vector<std::string> args = {"--audio-out", game.Path("out.wav").string(), "--max-time",
                                         "4000"};
        args.insert(args.end(), l.args.begin(), l.args.end());
        RunResult r = game.Run(args, kToTheStory);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        // The game's own settings never see the player's volume.
        std::string settings;
        if (fs::exists(game.Path("config")))
            for (const auto& e : fs::directory_iterator(game.Path("config")))
                settings += game.ReadFile("config/" + e.path().filename().string());
        EXPECT_EQ(settings.find("volume = "), std::string::npos) << settings;
        return std::make_pair(WavSamples(game.ReadFile("out.wav")), settings);
    };
    const auto [full, fullSettings] = capture({{}, "none", 1});
    ASSERT_TRUE(full);
    size_t loud = 0;
    for (int16_t s : *full) loud += std::abs(int(s)) > 1000 ? 1 : 0;
    ASSERT_GT(loud, 1000u) << "the demo's first seconds are silent: nothing to compare";
    for (const Level& l :
         {Level{{"--volume", "100"}, "100", 1}, Level{{"--volume", "50"}, "50", 0.25},
          Level{{"--volume", "30"}, "30", 0.09}, Level{{"--mute"}, "mute", 0},
          Level{{"--volume", "0"}, "0", 0}}) {
        const auto [got, settings] = capture(l);
        ASSERT_TRUE(got) << l.name;
        ASSERT_EQ(got->size(), full->size()) << l.name;
        // What the game's mixer kept is the same with or without the volume.
        EXPECT_EQ(settings, fullSettings) << l.name;
        size_t off = 0;
        for (size_t i = 0; i < full->size(); ++i)
            if (std::abs(double((*got)[i]) - double((*full)[i]) * l.gain) > 0.5 + 1e-9) ++off;
        EXPECT_EQ(off, 0u) << l.name;
    }
}

TEST(MasterVolume, BadValuesAreRefused) {
    for (const char* bad : {"101", "-1", "half"}) {
        GameFolder game(std::string("master_volume_bad_") + bad);
        game.AddScripts({"EndAllTasks\n"});
        RunResult r = game.Run({"--volume", bad});
        EXPECT_EQ(r.exitCode, 1) << bad;
        EXPECT_NE(r.stderrText.find("--volume"), std::string::npos) << r.stderrText;
    }
}

}  // namespace
