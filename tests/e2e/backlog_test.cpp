// The backlog over the demo: it shows the messages read so far over the
// darkened picture, pauses the game while it is open, lets no input through,
// and leaves the game's picture exactly as it was. The auto-mode mark is drawn
// over the picture the same way.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_story.h"
#include "tests/support/e2e.h"
#include "tests/support/png_read.h"

namespace fs = std::filesystem;

namespace {

// On to the third message's click wait (9500 clicks it away; the fourth is
// shown and waits from about 10000 on).
const std::string kToFourthMessage = kToTheStory + "4500 lbutton\n7000 lbutton\n9500 lbutton\n";

constexpr int kOpenAt = 10500;

struct Shot {
    std::string file;
    int ms;
};

struct Played {
    RunResult run;
    std::vector<std::optional<RgbImage>> shots;
};

Played Play(const GameFolder& game, const std::string& input, const std::vector<Shot>& shots,
            int maxTime, std::vector<std::string> args = {}) {
    for (const Shot& s : shots) {
        args.push_back("--screenshot-at");
        args.push_back(std::to_string(s.ms) + ":" + game.Path(s.file).string());
    }
    args.insert(args.end(), {"--max-time", std::to_string(maxTime)});
    Played p{game.Run(args, input), {}};
    for (const Shot& s : shots) p.shots.push_back(ReadPng(game.Path(s.file).string()));
    return p;
}

// The panel's ground, the same everywhere (0x141820: red 0x14, green 0x18,
// blue 0x20): it covers the game's picture whole.
constexpr uint8_t kGround[3] = {0x14, 0x18, 0x20};

// Text rows in the overlay: the rows (left of the scroll bar) with a pixel
// far brighter than the panel's ground, gathered into runs of rows. Each run
// is one line of text.
int TextLines(const RgbImage& open) {
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < open.height; ++y) {
        bool text = false;
        for (int x = 0; x < open.width - 40 && !text; ++x)
            for (int c = 0; c < 3; ++c)
                if (open.At(x, y)[c] > kGround[c] + 60) text = true;
        if (text && !inLine) ++lines;
        inLine = text;
    }
    return lines;
}

// The share of pixels that are exactly the panel's ground.
double GroundShare(const RgbImage& open) {
    size_t same = 0;
    for (int y = 0; y < open.height; ++y)
        for (int x = 0; x < open.width; ++x) {
            auto a = open.At(x, y);
            if (a[0] == kGround[0] && a[1] == kGround[1] && a[2] == kGround[2]) ++same;
        }
    return double(same) / double(size_t(open.width) * size_t(open.height));
}

// The messages drawn into the picture's layers so far, from the text hook
// (the demo's layers are slots 1 to 4; slot 10 holds the buttons' labels).
int MessagesOnScreen(const GameFolder& game, const std::string& hook) {
    int n = 0;
    std::istringstream in(game.ReadFile(hook));
    for (std::string line; std::getline(in, line);)
        if (auto e = ParseEventLine(line))
            if (e->Str("kind") == "message" && e->Num("slot") <= 4 && !e->Str("text").empty()) ++n;
    return n;
}

struct OpenClose {
    const char* name;
    const char* open;              // the input line's event, at kOpenAt
    const char* close;             // at kOpenAt + 1000
    const char* openUp = nullptr;  // a pad's button let go again, at kOpenAt + 50
};

class BacklogOverlay : public ::testing::TestWithParam<std::tuple<OpenClose, const char*>> {};

// The backlog's picture: the darkened game with a line of text for every
// message read (the Japanese demo's Shift-JIS lines drawn as glyphs too);
// closed, the presented picture is the game's own, byte for byte.
TEST_P(BacklogOverlay, ShowsTheMessagesReadAndClosingLeavesThePictureAsItWas) {
    const auto& [c, folder] = GetParam();
    const std::string tag = std::string(c.name) + (*folder ? std::string("_") + folder : "");
    GameFolder plainGame("backlog_plain_" + tag), game("backlog_" + tag);
    CopyDemo(plainGame, folder);
    CopyDemo(game, folder);
    if (HasFatalFailure()) return;
    Played plain = Play(plainGame, kToFourthMessage, {{"plain.png", kOpenAt}}, kOpenAt + 100,
                        {"--texthook", plainGame.Path("texts.jsonl").string()});
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.stderrText;
    ASSERT_TRUE(plain.shots[0]);

    std::string input = kToFourthMessage + std::to_string(kOpenAt) + " " + c.open + "\n";
    if (c.openUp) input += std::to_string(kOpenAt + 50) + " " + c.openUp + "\n";
    input += std::to_string(kOpenAt + 1000) + " " + c.close + "\n";
    Played p = Play(game, input, {{"open.png", kOpenAt + 100}, {"closed.png", kOpenAt + 1000}},
                    kOpenAt + 1100);
    ASSERT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    ASSERT_TRUE(p.shots[0] && p.shots[1]);
    const RgbImage &open = *p.shots[0], &closed = *p.shots[1], &before = *plain.shots[0];

    // Open: the panel covers the whole picture, its ground everywhere but
    // its text: none of the game's own text shows through.
    EXPECT_GT(GroundShare(open), 0.85);
    EXPECT_EQ(TextLines(open), MessagesOnScreen(plainGame, "texts.jsonl"));
    // Closed: the picture the game presented when the backlog opened.
    EXPECT_TRUE(closed.rgb == before.rgb) << "the picture after the backlog is not the game's";
}

INSTANTIATE_TEST_SUITE_P(
    Demo, BacklogOverlay,
    ::testing::Combine(
        ::testing::Values(OpenClose{"wheel", "wheel 1", "wheel -1"},
                          OpenClose{"alt_b", "key 0x42 alt", "key 27"},
                          OpenClose{"right_click", "wheel 2", "rbutton"},
                          OpenClose{"alt_b_again", "key 0x42 alt", "key 0x42 alt"},
                          // A gamepad's Start is Alt+B, its B the right button.
                          OpenClose{"pad_start", "pad start down", "pad b down", "pad start up"},
                          // Its d-pad up outside menus is the wheel turned up.
                          OpenClose{"pad_dpup", "pad dpup down", "pad b down", "pad dpup up"}),
        ::testing::Values("", "ja")),
    [](const auto& info) {
        const char* folder = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + (*folder ? "_" : "") + folder;
    });

// While the backlog is open the game stands still: in auto mode (the game
// goes on by itself on its own clock) everything after the pause comes
// exactly as much later as the backlog was open, and the clicks, keys and
// typing given meanwhile reach nothing (a click would end a wait early, Alt+A
// would end auto mode).
TEST(BacklogPause, TheGameWaitsExactlyAsLongAsTheBacklogIsOpen) {
    const std::string& start = kToTheStory;
    constexpr int kFrom = 5000, kTo = 6500;
    const std::string during = std::to_string(kFrom) + " wheel 1\n" + "5100 lbutton\n" +
                               "5200 key 13\n" + "5300 key 32\n" + "5400 key 0x41 alt\n" +
                               "5500 key 0x53 alt\n" + "5600 text 你好\n" + std::to_string(kTo) +
                               " key 27\n";
    std::vector<std::vector<Timed>> lines;
    for (const std::string& input : {start, start + during}) {
        GameFolder game(lines.empty() ? "backlog_pause_plain" : "backlog_pause");
        CopyDemo(game);
        if (HasFatalFailure()) return;
        RunResult r = game.Run(
            {"--auto", "--texthook", game.Path("texts.jsonl").string(), "--max-time", "16000"},
            input);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        lines.push_back(Timeline(game, r));
    }
    const std::vector<Timed>&plain = lines[0], &paused = lines[1];
    size_t after = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].t < kFrom) {
            ASSERT_LT(i, paused.size());
            EXPECT_EQ(paused[i].t, plain[i].t) << plain[i].what;
            EXPECT_EQ(paused[i].what, plain[i].what);
            continue;
        }
        // What the plain run had left to do comes later by the pause.
        if (plain[i].t + (kTo - kFrom) > 16000) break;
        ASSERT_LT(i, paused.size()) << plain[i].what << " never came after the pause";
        EXPECT_EQ(paused[i].t, plain[i].t + (kTo - kFrom)) << plain[i].what;
        EXPECT_EQ(paused[i].what, plain[i].what);
        ++after;
    }
    EXPECT_GE(after, 4u) << "too little happened after the pause to compare";
}

// A long backlog scrolls: Up shows older lines, Down comes back to the newest,
// and the wheel turned down there closes it.
TEST(BacklogScroll, UpShowsOlderLinesDownComesBackAndTheWheelPastTheEndCloses) {
    // The whole street branch up to the ending's mark: more lines than fit.
    const std::string story = kToFourthMessage +
                              "12000 lbutton\n12800 move 120 398\n13200 lbutton\n"
                              "16500 lbutton\n19000 lbutton\n21500 lbutton\n";
    GameFolder plainGame("backlog_scroll_plain");
    CopyDemo(plainGame);
    if (HasFatalFailure()) return;
    Played plain = Play(plainGame, story, {{"plain.png", 24000}}, 24100);
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.stderrText;
    ASSERT_TRUE(plain.shots[0]);
    struct Scroll {
        const char* name;
        const char* lines;  // open, up, down, close
    };
    for (const Scroll& c : {
             Scroll{"keys", "24000 key 0x42 alt\n24200 key 38\n24400 key 40\n24600 wheel -1\n"},
             // A gamepad: Start, the d-pad, a second d-pad down past the end (no
             // wheel: nothing closes), B.
             Scroll{"pad",
                    "24000 pad start down\n24200 pad dpup down\n24250 pad dpup up\n"
                    "24400 pad dpdown down\n24450 pad dpdown up\n24500 pad dpdown down\n"
                    "24600 pad b down\n"},
         }) {
        GameFolder game(std::string("backlog_scroll_") + c.name);
        CopyDemo(game);
        if (HasFatalFailure()) return;
        Played p = Play(game, story + c.lines,
                        {{"newest.png", 24100},
                         {"older.png", 24300},
                         {"back.png", 24550},
                         {"closed.png", 24700}},
                        24800);
        ASSERT_EQ(p.run.exitCode, 0) << p.run.stderrText;
        for (const auto& shot : p.shots) ASSERT_TRUE(shot) << c.name;
        EXPECT_FALSE(p.shots[1]->rgb == p.shots[0]->rgb) << c.name << ": up did not scroll";
        EXPECT_TRUE(p.shots[2]->rgb == p.shots[0]->rgb)
            << c.name << ": down did not come back to the newest";
        EXPECT_TRUE(p.shots[3]->rgb == plain.shots[0]->rgb) << c.name << ": it did not close";
    }
}

// Auto mode's mark: drawn over the picture's top right corner while auto mode
// is on, and nowhere else; off again (Alt+A), the picture is the game's.
TEST(AutoModeMark, ShowsOnlyInItsCornerWhileAutoModeIsOn) {
    GameFolder plainGame("auto_mark_plain"), game("auto_mark");
    CopyDemo(plainGame);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    // The title waits for a button: auto mode changes nothing in it.
    Played plain = Play(plainGame, "", {{"title.png", 1100}}, 1200);
    Played p =
        Play(game, "1200 key 0x41 alt\n", {{"on.png", 1100}, {"off.png", 1300}}, 1400, {"--auto"});
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.stderrText;
    ASSERT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    ASSERT_TRUE(plain.shots[0] && p.shots[0] && p.shots[1]);
    const RgbImage &title = *plain.shots[0], &on = *p.shots[0];
    int inside = 0, outside = 0;
    for (int y = 0; y < on.height; ++y)
        for (int x = 0; x < on.width; ++x) {
            if (on.At(x, y) == title.At(x, y)) continue;
            // The corner: 8 pixels from the top and right edges, 30 x 18.
            const bool corner = x >= on.width - 38 && x < on.width - 8 && y >= 8 && y < 26;
            ++(corner ? inside : outside);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 30 * 18 / 2);
    EXPECT_TRUE(p.shots[1]->rgb == title.rgb) << "the mark stayed after auto mode ended";
}

// Fast-forward (Ctrl held) has a mark of its own beside auto mode's place:
// the picture differs from the game's only there, and only while Ctrl is held.
// (The skip of read text ends at the title's menu at once; its mark is tested
// with the machine, tests/unit/app/overlay_test.cpp.)
TEST(AssistMarks, FastForwardShowsItsOwnMark) {
    GameFolder plainGame("assist_marks_plain"), game("assist_marks");
    CopyDemo(plainGame);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    Played plain = Play(plainGame, "", {{"title.png", 1100}}, 1200);
    Played p =
        Play(game, "1000 ctrl down\n1150 ctrl up\n", {{"ff.png", 1100}, {"up.png", 1300}}, 1400);
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.stderrText;
    ASSERT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    ASSERT_TRUE(plain.shots[0] && p.shots[0] && p.shots[1]);
    const RgbImage& title = *plain.shots[0];
    // Place 1 from the right: 30 x 18, 4 pixels left of auto mode's, 8 from
    // the top and right edges.
    for (auto [shot, place] : {std::pair{&*p.shots[0], 1}}) {
        const int right = shot->width - 8 - place * 34;
        int inside = 0, outside = 0;
        for (int y = 0; y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x) {
                if (shot->At(x, y) == title.At(x, y)) continue;
                const bool mark = x >= right - 30 && x < right && y >= 8 && y < 26;
                ++(mark ? inside : outside);
            }
        EXPECT_EQ(outside, 0) << "place " << place;
        EXPECT_GT(inside, 30 * 18 / 2) << "place " << place;
    }
    EXPECT_TRUE(p.shots[1]->rgb == title.rgb) << "the mark stayed after Ctrl was let go";
}

}  // namespace

namespace {

// The most frequent colour of `image`'s pixels (within the rectangle) that
// `wanted` accepts; none when no pixel is.
std::optional<std::array<uint8_t, 3>> MostFrequent(
    const RgbImage& image, int x0, int y0, int x1, int y1,
    const std::function<bool(const std::array<uint8_t, 3>&)>& wanted) {
    std::map<std::array<uint8_t, 3>, int> counts;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x)
            if (auto c = image.At(x, y); wanted(c)) ++counts[c];
    if (counts.empty()) return std::nullopt;
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second) best = it;
    return best->first;
}

// Pixels of the whole picture within `slack` of `colour` in every channel.
int PixelsNear(const RgbImage& image, const std::array<uint8_t, 3>& colour, int slack) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            auto c = image.At(x, y);
            bool near = true;
            for (int i = 0; i < 3; ++i) near = near && std::abs(c[i] - colour[i]) <= slack;
            n += near ? 1 : 0;
        }
    return n;
}

// The speaker's name in the backlog has the colour the game gave it: the
// demo draws names in a warm peach (its script's colour bytes are blue, green,
// red); the backlog once drew them with red and blue swapped, light blue.
TEST(BacklogColours, TheSpeakerIsDrawnInTheColourTheGameDrewIt) {
    GameFolder game("backlog_speaker_colour");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    Played p = Play(game, kToFourthMessage + std::to_string(kOpenAt) + " key 0x42 alt\n",
                    {{"game.png", kOpenAt - 100}, {"open.png", kOpenAt + 100}}, kOpenAt + 200);
    ASSERT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    ASSERT_TRUE(p.shots[0] && p.shots[1]);
    // The name's full-coverage pixels in the game: its pen is at (44, 350).
    auto warm = [](const std::array<uint8_t, 3>& c) {
        return c[0] > 200 && c[0] > c[2] + 60 && c[1] > c[2];
    };
    std::optional<std::array<uint8_t, 3>> name = MostFrequent(*p.shots[0], 44, 346, 200, 380, warm);
    ASSERT_TRUE(name) << "no warm name in the game's picture";
    const std::array<uint8_t, 3> swapped = {(*name)[2], (*name)[1], (*name)[0]};
    EXPECT_GT(PixelsNear(*p.shots[1], *name, 2), 20)
        << "the backlog draws no name in the game's colour " << int((*name)[0]) << ","
        << int((*name)[1]) << "," << int((*name)[2]);
    EXPECT_EQ(PixelsNear(*p.shots[1], swapped, 2), 0) << "a name with red and blue swapped";
}

}  // namespace
