// The slot menu over the demo (Alt+M): S takes the paused game into the
// selected slot, whose row then shows its thumbnail; choosing the slot later
// (after the engine's box asks) goes back to exactly that moment; Esc and a
// right click close the menu and no input reaches the game meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/png_read.h"

namespace fs = std::filesystem;

namespace {

// The title clicked, the name typed, the first message clicked away at 4500:
// the second one is being revealed from then on.
const std::string kStory = R"(box 6
1000 move 320 242
1200 lbutton
1500 key 27
1700 text 小明
2000 key 13
4500 lbutton
)";

std::optional<RgbImage> Shot(const GameFolder& game, const std::string& file) {
    return ReadPng(game.Path(file).string());
}

// The rows (top, bottom) where two pictures differ; none when they are equal.
std::optional<std::pair<int, int>> DifferingRows(const RgbImage& a, const RgbImage& b) {
    std::optional<std::pair<int, int>> rows;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                if (!rows) rows = {y, y};
                rows->second = y;
                break;
            }
    return rows;
}

// Taken at 5000 under the menu (the reveal half done), chosen at 10300: the
// game goes on from exactly there, so 200 ms after the restore it shows what
// the plain run showed 200 ms after 5000.
TEST(SlotMenu, TakesThePausedGameIntoASlotAndGoesBackToIt) {
    GameFolder plainGame("slot_menu_plain"), game("slot_menu");
    CopyDemo(plainGame);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    RunResult plain = plainGame.Run(
        {"--screenshot-at", "5200:" + plainGame.Path("later.png").string(), "--max-time", "5300"},
        kStory);
    ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;

    const std::string input = kStory +
                              "5000 key 0x4D alt\n"
                              "5200 key 40\n"    // slot 1
                              "5400 key 0x53\n"  // S: the game into slot 1
                              "5500 lbutton\n"   // nothing reaches the game
                              "5600 key 27\n"    // the menu closes
                              "7000 lbutton\n"
                              "9500 lbutton\n"
                              "10000 key 0x4D alt\n"
                              "10100 key 40\n"
                              "10300 key 13\n";  // slot 1 chosen; box 6 says yes
    // Without the notices: the pictures are compared with a run that has none.
    std::vector<std::string> args = {"--data-dir", game.Path("data").string(), "--max-time",
                                     "10600", "--no-notices"};
    for (const char* shot : {"5300:empty.png", "5500:taken.png", "10500:restored.png"}) {
        args.push_back("--screenshot-at");
        args.push_back(std::string(shot).replace(std::string(shot).find(':') + 1, 0,
                                                 game.Dir().string() + "/"));
    }
    RunResult r = game.Run(args, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(fs::exists(game.Path("data") / "slot1.snap"));
    auto restores = r.All("restore");
    ASSERT_EQ(restores.size(), 1u) << r.stderrText;
    EXPECT_EQ(restores[0].Num("t"), 10300);

    auto empty = Shot(game, "empty.png"), taken = Shot(game, "taken.png"),
         restored = Shot(game, "restored.png"), later = Shot(plainGame, "later.png");
    ASSERT_TRUE(empty && taken && restored && later);
    // Only slot 1's row changed when the snapshot went into it: its picture
    // and time took the place of "empty" (the rows are 72 + 10 pixels high
    // below the list's 24-pixel margin, the quick slot's first).
    auto rows = DifferingRows(*empty, *taken);
    ASSERT_TRUE(rows) << "the row of slot 1 did not change";
    EXPECT_GE(rows->first, 24 + 72);
    EXPECT_LT(rows->second, 24 + 2 * 72 + 2 * 10);
    EXPECT_TRUE(restored->rgb == later->rgb)
        << "the restored game does not go on from the moment it was taken";
}

// S on a slot that holds a snapshot asks first and keeps the old one when the
// player says no; the quick save key replaces the quick slot without asking.
TEST(SlotMenu, AsksBeforeReplacingASnapshot) {
    GameFolder game("slot_menu_replace");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    std::string story = kStory;
    story.replace(0, story.find('\n') + 1, "box 7\n");  // the first box: No
    const std::string input = story +
                              "5000 key 0x4D alt\n"
                              "5200 key 40\n"    // slot 1
                              "5400 key 0x53\n"  // into the empty slot: no box
                              "5600 key 0x53\n"  // asked, No: slot 1 kept
                              "5800 key 0x53\n"  // asked, the default Yes: replaced
                              "6000 key 27\n"
                              "6200 key 0x51 alt\n"
                              "6400 key 0x51 alt\n";
    RunResult r = game.Run({"--data-dir", game.Path("data").string(), "--max-time", "6600"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<int64_t> taken;
    for (const LoggedEvent& e : r.All("snapshot")) taken.push_back(e.Num("t"));
    EXPECT_EQ(taken, (std::vector<int64_t>{5400, 5800, 6200, 6400})) << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_EQ(boxes.size(), 2u) << r.stderrText;
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].Str("text").rfind("Replace the snapshot in slot 1, taken ", 0), 0u)
            << boxes[i].Str("text");
        EXPECT_EQ(boxes[i].Num("answer"), i == 0 ? 7 : 6);
    }
}

// Closing the menu, however, gives back the game's picture as it was, and no
// key or click given to the menu reaches the game (an empty slot chosen does
// nothing).
TEST(SlotMenu, ClosesWithEscOrARightClickAndLetsNothingThrough) {
    struct Close {
        const char* name;
        const char* line;
    };
    for (const Close& c : {Close{"esc", "4900 key 27\n"}, Close{"right_click", "4900 rbutton\n"},
                           Close{"alt_m", "4900 key 0x4D alt\n"}}) {
        GameFolder plainGame(std::string("slot_menu_close_plain_") + c.name),
            game(std::string("slot_menu_close_") + c.name);
        CopyDemo(plainGame);
        CopyDemo(game);
        if (HasFatalFailure()) return;
        // The menu opens at 4700, in the middle of the second message's reveal.
        RunResult plain =
            plainGame.Run({"--texthook", plainGame.Path("texts.jsonl").string(), "--screenshot-at",
                           "4700:" + plainGame.Path("plain.png").string(), "--max-time", "9000"},
                          kStory);
        ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;
        const std::string input =
            kStory + "4700 key 0x4D alt\n4750 key 13\n4800 lbutton\n" + "4850 key 32\n" + c.line;
        RunResult r = game.Run({"--data-dir", game.Path("data").string(), "--texthook",
                                game.Path("texts.jsonl").string(), "--screenshot-at",
                                "4900:" + game.Path("closed.png").string(), "--max-time", "9200"},
                               input);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.stderrText;
        auto plainShot = Shot(plainGame, "plain.png"), closed = Shot(game, "closed.png");
        ASSERT_TRUE(plainShot && closed) << c.name;
        // Paused from 4700 to 4900: the closed menu leaves the picture of 4700.
        EXPECT_TRUE(closed->rgb == plainShot->rgb) << c.name;
        EXPECT_TRUE(r.All("restore").empty()) << c.name;
        // No click reached the game (the second message's click wait would
        // have ended): as many texts shown, 200 ms later, as in the plain run.
        std::string texts = game.ReadFile("texts.jsonl"),
                    plainTexts = plainGame.ReadFile("texts.jsonl");
        EXPECT_EQ(std::count(texts.begin(), texts.end(), '\n'),
                  std::count(plainTexts.begin(), plainTexts.end(), '\n'))
            << c.name;
    }
}

}  // namespace
