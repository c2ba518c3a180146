// The reading assists played on the demo: fast-forward (held Ctrl, --skip),
// the skip of read text across two runs, auto mode's delay. None of them may
// change the story a player reads; all of them change how fast it goes by.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_story.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoSource = fs::path(VOMARIN_SOURCE_DIR) / "demo";

std::vector<std::string> Words(const std::vector<Shown>& shown) {
    std::vector<std::string> w;
    for (const Shown& s : shown) w.push_back(s.text);
    return w;
}

int64_t ExitTime(const RunResult& r) {
    auto exits = r.All("exit");
    return exits.empty() ? -1 : exits.back().Num("t");
}

// The first time `text` was shown at or after `from`; -1 when never.
int64_t TimeOf(const std::vector<Shown>& shown, const std::string& text, int64_t from = 0) {
    for (const Shown& s : shown)
        if (s.text == text && s.t >= from) return s.t;
    return -1;
}

// UTF-8 code points: the characters a reveal draws.
int64_t Characters(const std::string& utf8) {
    int64_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The street branch, the same clicks as demo/playthrough.txt but timed for a
// player who holds Ctrl after the title (the story reaches the choice, and
// then the title again, long before the plain playthrough's clicks would).
const char* kFastStreet = R"(box 6
1000 move 320 242
1200 lbutton
1300 ctrl down
1500 key 27
1700 text 小明
2000 key 13
2800 move 120 398
3000 lbutton
5000 move 320 392
5300 lbutton
)";

std::string Without(std::string text, const std::string& line) {
    size_t at = text.find(line);
    if (at != std::string::npos) text.erase(at, line.size());
    return text;
}

// The input file's events go out in file order: a line changes in its place.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

struct FastCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
};

class FastForward : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastForward, ReachesTheEndingInFarFewerFramesWithTheSameStory) {
    const FastCase& c = GetParam();
    GameFolder plain(std::string("assist_plain_") + c.name);
    CopyDemo(plain);
    if (HasFatalFailure()) return;
    RunResult normal = plain.Run({"--texthook", plain.Path("texts.jsonl").string()},
                                 ReadAll(kDemoSource / "playthrough.txt"));
    ASSERT_EQ(normal.exitCode, 0) << normal.stderrText;

    GameFolder fast(std::string("assist_fast_") + c.name);
    CopyDemo(fast);
    if (HasFatalFailure()) return;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--texthook", fast.Path("texts.jsonl").string()});
    RunResult quick = fast.Run(args, c.input);
    ASSERT_EQ(quick.exitCode, 0) << quick.stderrText;

    // The same story, the same choice saved, the same quit.
    EXPECT_EQ(Words(TextsOf(fast, "texts.jsonl")), Words(TextsOf(plain, "texts.jsonl")));
    EXPECT_EQ(fast.ReadFile("save1.dat"), plain.ReadFile("save1.dat"));
    ASSERT_FALSE(quick.All("messagebox").empty());
    EXPECT_EQ(quick.All("messagebox").back().Num("answer"), 6);
    // Frames are 10 virtual ms apart in both runs.
    EXPECT_LT(ExitTime(quick) * 3, ExitTime(normal))
        << "fast-forward ended at " << ExitTime(quick) << " ms, the plain run at "
        << ExitTime(normal) << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Demo, FastForward,
    ::testing::Values(
        FastCase{"ctrl", {}, kFastStreet},
        // --skip holds Ctrl from the start: the title waits for its click anyway.
        FastCase{"skip", {"--skip"}, Without(kFastStreet, "1300 ctrl down\n")},
        // A gamepad's right shoulder held is Ctrl held.
        FastCase{"shoulder", {}, Replaced(kFastStreet, "ctrl down", "pad rightshoulder down")}),
    [](const ::testing::TestParamInfo<FastCase>& info) { return std::string(info.param.name); });

// Released Ctrl, a released shoulder or a pad pulled out while its shoulder is
// held: the game goes back to its own pace at the next frame.
struct Release {
    const char* name;
    const char* hold;
    const char* release;
};

class FastForwardRelease : public ::testing::TestWithParam<Release> {};

TEST_P(FastForwardRelease, RevealsAtTheGamesPaceAgain) {
    const Release& c = GetParam();
    GameFolder game(std::string("assist_release_") + c.name);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    std::string input = Replaced(kFastStreet, "ctrl down", c.hold);
    input = Without(input, "2800 move 120 398\n3000 lbutton\n");
    input = Without(input, "5000 move 320 392\n5300 lbutton\n") + "2100 " + c.release + "\n";
    RunResult r =
        game.Run({"--texthook", game.Path("texts.jsonl").string(), "--max-time", "9000"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<Shown> shown = TextsOf(game, "texts.jsonl");
    // Released before the first message: it reveals and waits as usual, and
    // no click ends its wait.
    EXPECT_EQ(TimeOf(shown, "小雪"), -1);
    int64_t first = TimeOf(shown, "春天的傍晚，公园里飘着淡淡的花香。");
    int64_t second = TimeOf(shown, "小明 坐在长椅上，等一个人。");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_GE(second - first, 40 * 10) << "the first line was not revealed at 40 ms a character";
}

INSTANTIATE_TEST_SUITE_P(
    Demo, FastForwardRelease,
    ::testing::Values(Release{"ctrl", "ctrl down", "ctrl up"},
                      Release{"shoulder", "pad rightshoulder down", "pad rightshoulder up"},
                      Release{"unplugged", "pad rightshoulder down", "pad removed"}),
    [](const ::testing::TestParamInfo<Release>& info) { return std::string(info.param.name); });

// The skip of read text: a first run reads the street branch; a second run
// (a new process, the same data folder) with Alt+S skips everything it read
// and stops at the lake's first line, which the first run never showed.
TEST(ReadSkip, StopsAtTheFirstUnseenMessageAndNowhereBefore) {
    GameFolder game("assist_read_skip");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const std::string data = game.Path("data").string();
    RunResult first = game.Run({"--data-dir", data}, ReadAll(kDemoSource / "playthrough.txt"));
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    ASSERT_TRUE(fs::exists(game.Path("data") / "seen.txt"));
    fs::remove(game.Path("save1.dat"));

    const char* lake = R"(box 6
1000 move 320 242
1200 lbutton
1300 key 0x53 alt     # Alt+S: skip read text
1500 key 27
1700 text 小明
2000 key 13
3300 move 120 432     # the second choice, the lake
3500 lbutton
3600 key 0x53 alt     # the choice ended the skip: on again
)";
    RunResult second = game.Run({"--data-dir", data, "--texthook",
                                 game.Path("texts.jsonl").string(), "--max-time", "12000"},
                                lake);
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    std::vector<Shown> shown = TextsOf(game, "texts.jsonl");
    // No click was given between the name and the choice: every message
    // before it went by on its own, quickly.
    int64_t choice = TimeOf(shown, "去哪里？");
    ASSERT_GE(choice, 0) << "the skip stopped before the choice";
    EXPECT_LT(choice, 3300);
    int64_t unseen = TimeOf(shown, "湖面上有两个月亮呢。");
    int64_t next = TimeOf(shown, "一个在天上，一个在水里。");
    ASSERT_GE(unseen, 0) << "the skip did not go on after the choice";
    ASSERT_GE(next, 0);
    // The unseen line is revealed at the game's pace (40 ms a character) and
    // its click wait waits: nothing after it is shown.
    EXPECT_GE(next - unseen, 40 * 8);
    EXPECT_EQ(shown.back().text, "一个在天上，一个在水里。");
    EXPECT_EQ(TimeOf(shown, "……嗯，真安静。"), -1);
}

// Auto mode: a click wait whose text is complete ends by itself after base +
// per-character x the characters shown since the last click wait. Two runs
// that differ only in the delay differ by exactly that much at the next line.
TEST(AutoMode, EndsAClickWaitAfterExactlyTheConfiguredDelay) {
    const std::string& input = kToTheStory;
    struct Delay {
        int64_t base, perCharacter;
    };
    const Delay delays[] = {{0, 0}, {1000, 0}, {2500, 0}, {1000, 20}};
    std::vector<int64_t> next;
    std::vector<Shown> texts;
    for (const Delay& d : delays) {
        GameFolder game("assist_auto_" + std::to_string(d.base) + "_" +
                        std::to_string(d.perCharacter));
        CopyDemo(game);
        if (HasFatalFailure()) return;
        RunResult r =
            game.Run({"--auto", "--auto-delay",
                      std::to_string(d.base) + "," + std::to_string(d.perCharacter), "--texthook",
                      game.Path("texts.jsonl").string(), "--max-time", "9000"},
                     input);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        texts = TextsOf(game, "texts.jsonl");
        // The first message's click wait ends without a click: the next one starts.
        next.push_back(TimeOf(texts, "小雪"));
        ASSERT_GE(next.back(), 0) << "auto mode did not end the click wait";
    }
    // The first message: its speaker, two lines.
    int64_t characters = Characters("旁白") + Characters("春天的傍晚，公园里飘着淡淡的花香。") +
                         Characters("小明 坐在长椅上，等一个人。");
    for (size_t i = 1; i < std::size(delays); ++i) {
        int64_t expected = (delays[i].base + delays[i].perCharacter * characters) -
                           (delays[0].base + delays[0].perCharacter * characters);
        EXPECT_EQ(next[i] - next[0], expected)
            << "delay " << delays[i].base << "," << delays[i].perCharacter;
    }
}

// Without any assist the run is what it always was: the plain playthrough
// never fast-forwards (its reveal takes the game's time).
TEST(AutoMode, IsOffWithoutTheOption) {
    GameFolder game("assist_auto_off");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const char* input =
        "box 6\n1000 move 320 242\n1200 lbutton\n1500 key 27\n1700 text 小明\n2000 key 13\n";
    RunResult r =
        game.Run({"--texthook", game.Path("texts.jsonl").string(), "--max-time", "9000"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(TimeOf(TextsOf(game, "texts.jsonl"), "小雪"), -1);
}

}  // namespace

namespace {

// A choice answered from the keyboard tells the same story as the click.
struct KeyChoice {
    const char* name;
    const char* keys;   // replace the playthrough's pointer move and click at the choice
    const char* click;  // the same answer given with the mouse
};

class MenuKeys : public ::testing::TestWithParam<KeyChoice> {};

// The input file's events go out in file order: the answer takes the place
// of the playthrough's pointer move and click at the choice.
std::string WithChoice(std::string playthrough, const std::string& lines) {
    const std::string move = "12800 move 120 398      # over the first choice, 去街上看灯\n";
    const std::string click = "13200 lbutton\n";
    size_t at = playthrough.find(move);
    if (at == std::string::npos) return {};
    playthrough.replace(at, move.size(), lines);
    size_t clickAt = playthrough.find(click, at + lines.size());
    if (clickAt == std::string::npos) return {};
    playthrough.erase(clickAt, click.size());
    return playthrough;
}

TEST_P(MenuKeys, AChoiceAnsweredWithKeysGivesTheSameStoryAsAClick) {
    const KeyChoice& c = GetParam();
    const std::string playthrough = ReadAll(kDemoSource / "playthrough.txt");
    std::vector<std::vector<std::string>> stories;
    std::vector<std::string> saves;
    for (const char* lines : {c.click, c.keys}) {
        GameFolder game(std::string("assist_keys_") + c.name +
                        (lines == c.keys ? "_keys" : "_click"));
        CopyDemo(game);
        if (HasFatalFailure()) return;
        const std::string input = WithChoice(playthrough, lines);
        ASSERT_FALSE(input.empty()) << "demo/playthrough.txt no longer clicks the choice at 13200";
        RunResult r = game.Run(
            {"--texthook", game.Path("texts.jsonl").string(), "--max-time", "30000"}, input);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        stories.push_back(Words(TextsOf(game, "texts.jsonl")));
        saves.push_back(game.ReadFile("save1.dat"));
    }
    EXPECT_EQ(stories[1], stories[0]);
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_FALSE(saves[0].empty()) << "the choice was not saved";
}

INSTANTIATE_TEST_SUITE_P(
    Demo, MenuKeys,
    ::testing::Values(
        // Down from outside every item goes to the first; Space selects as Return.
        KeyChoice{"down_space", "12800 key 40\n13200 key 32\n",
                  "12800 move 120 398\n13200 lbutton\n"},
        // Up from outside goes to the last item.
        KeyChoice{"up_return", "12800 key 38\n13200 key 13\n",
                  "12800 move 120 432\n13200 lbutton\n"},
        // Down twice: the second item in reading order.
        KeyChoice{"down_down", "12700 key 40\n12800 key 40\n13200 key 13\n",
                  "12800 move 120 432\n13200 lbutton\n"},
        // Right past the last item comes round to the first.
        KeyChoice{"wraps", "12600 key 39\n12700 key 39\n12800 key 39\n13200 key 13\n",
                  "12800 move 120 398\n13200 lbutton\n"}),
    [](const ::testing::TestParamInfo<KeyChoice>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The lake playthrough played with a gamepad (demo/playthrough_pad.txt) tells
// the mouse's story frame for frame: the same texts at the same times, the
// same event log, the same save and the same pictures at the key scenes.
TEST(Gamepad, PlaysTheDemoAsTheMouseDoes) {
    struct Played {
        const char* name;
        std::string playthrough;
        RunResult result;
    };
    Played runs[] = {{"mouse", "playthrough_lake.txt", {}}, {"pad", "playthrough_pad.txt", {}}};
    const std::vector<PlaythroughShot> shots = ShotsOf(kDemoSource / "playthrough_pad.txt");
    ASSERT_FALSE(shots.empty());
    std::vector<GameFolder> games;
    for (Played& run : runs) {
        games.emplace_back(std::string("assist_pad_") + run.name);
        GameFolder& game = games.back();
        CopyDemo(game);
        if (HasFatalFailure()) return;
        std::vector<std::string> args = {"--texthook", game.Path("texts.jsonl").string()};
        for (const PlaythroughShot& s : shots)
            args.insert(args.end(), {"--screenshot-at", s.ms + ":" + game.Path(s.file).string()});
        run.result = game.Run(args, ReadAll(kDemoSource / run.playthrough));
        ASSERT_EQ(run.result.exitCode, 0) << run.result.stderrText;
    }
    const GameFolder &mouse = games[0], &pad = games[1];
    ASSERT_FALSE(mouse.ReadFile("texts.jsonl").empty());
    EXPECT_EQ(pad.ReadFile("texts.jsonl"), mouse.ReadFile("texts.jsonl"));
    EXPECT_EQ(pad.ReadFile("events.jsonl"), mouse.ReadFile("events.jsonl"));
    EXPECT_EQ(pad.ReadFile("save1.dat"), mouse.ReadFile("save1.dat"));
    for (const PlaythroughShot& s : shots) {
        ASSERT_FALSE(mouse.ReadFile(s.file).empty()) << s.file;
        EXPECT_TRUE(pad.ReadFile(s.file) == mouse.ReadFile(s.file)) << s.file << " differs";
    }
    // Both quit through the title's 退出 and its box.
    ASSERT_FALSE(runs[1].result.All("messagebox").empty());
    EXPECT_EQ(runs[1].result.All("messagebox").back().Num("answer"), 6);
}

// A d-pad direction held repeats as a held key does: held from 2200 to 2750
// it moves the title's pointer three times (its press, then 400 and 500 ms
// later), as three taps do, and A opens 设置; held only 350 ms it moves once
// and A starts the game.
TEST(Gamepad, AHeldDpadRepeatsAsAHeldKeyDoes) {
    struct Run {
        const char* name;
        const char* moves;
    };
    const Run runs[] = {
        {"held", "2200 pad dpdown down\n2750 pad dpdown up\n"},
        {"tapped",
         "2200 pad dpdown down\n2250 pad dpdown up\n2400 pad dpdown down\n"
         "2450 pad dpdown up\n2600 pad dpdown down\n2650 pad dpdown up\n"},
        {"short", "2200 pad dpdown down\n2550 pad dpdown up\n"},
    };
    std::vector<std::string> pictures, texts;
    for (const Run& run : runs) {
        GameFolder game(std::string("assist_pad_repeat_") + run.name);
        CopyDemo(game);
        if (HasFatalFailure()) return;
        RunResult r = game.Run({"--texthook", game.Path("texts.jsonl").string(), "--max-time",
                                "5000", "--screenshot", game.Path("end.png").string()},
                               std::string(run.moves) + "3000 pad a down\n3050 pad a up\n");
        ASSERT_EQ(r.exitCode, 0) << run.name << ": " << r.stderrText;
        pictures.push_back(game.ReadFile("end.png"));
        texts.push_back(game.ReadFile("texts.jsonl"));
    }
    EXPECT_FALSE(pictures[0].empty());
    EXPECT_TRUE(pictures[0] == pictures[1]) << "holding did not move as three taps do";
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_FALSE(pictures[2] == pictures[0]) << "a short hold repeated";
    EXPECT_NE(texts[2].find("请输入你的名字"), std::string::npos)
        << "a short hold moved more than once";
}

// A pad pulled out does nothing until it is plugged in again; then its
// buttons work as before.
TEST(Gamepad, APadPulledOutDoesNothingUntilPluggedInAgain) {
    GameFolder game("assist_pad_hotplug");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const char* input = R"(500 pad removed
1000 pad dpdown down    # nothing: no pad
1200 pad a down
1300 pad a up
2000 pad added
2200 pad dpdown down    # the title's first item, 开始游戏
2400 pad a down
)";
    RunResult r =
        game.Run({"--texthook", game.Path("texts.jsonl").string(), "--max-time", "4000"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    int64_t asked = TimeOf(TextsOf(game, "texts.jsonl"), "请输入你的名字，按回车确定：");
    ASSERT_GE(asked, 0) << "the plugged-in pad did not start the game";
    EXPECT_GE(asked, 2400) << "a button of the unplugged pad reached the game";
}

}  // namespace
