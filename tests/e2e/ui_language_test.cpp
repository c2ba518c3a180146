// One language for everything the engine adds: LANG (or --ui-language) picks
// English, Japanese or Simplified Chinese for the engine's own boxes (their
// text, caption and buttons' code page) and the notices over the picture;
// the game's own texts stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/png_read.h"

namespace fs = std::filesystem;

namespace {

const char* const kCounting = R"(
        OpenSystem 320, 240, 1, 4, s0, g0
        CreateBitmap 0, 320, 240, 0
        FillBitmap 0, 40, 120, 60, 255
        SetLayers 0
        ShowValueBox "start", 0
        Wait 3000
        EndAllTasks
)";

struct Played {
    int exitCode = -1;
    std::string stderrText;
    std::vector<LoggedEvent> boxes;
    std::optional<RgbImage> notice, plain;
};

// Alt+Q at 300 ms (its notice is shot at 500 ms), Alt+L at 1500 ms (the
// engine's box asks; No). `env` is put before the program.
Played Play(GameFolder& game, const std::string& env, const std::string& extra) {
    Played p;
    for (bool notices : {true, false}) {
        const fs::path log = game.Path("events.jsonl"), shot = game.Path("shot.png");
        fs::remove(log);
        fs::remove_all(game.Path("data"));
        std::ofstream(game.Path("input.txt")) << "box 7\n300 key 0x51 alt\n1500 key 0x4C alt\n";
        std::string err;
        const std::string cmd = "env -u LC_ALL -u LC_MESSAGES -u LANG " + env + " " +
                                ShellQuote(BuildPath("vomarin")) + " --headless --events " +
                                ShellQuote(log.string()) + " --config-dir " +
                                ShellQuote(game.Path("config").string()) + " --data-dir " +
                                ShellQuote(game.Path("data").string()) + " --input " +
                                ShellQuote(game.Path("input.txt").string()) + " --screenshot-at " +
                                ShellQuote("500:" + shot.string()) + " --max-time 2000 " + extra +
                                (notices ? "" : " --no-notices") + " " +
                                ShellQuote(game.Dir().string()) + " </dev/null";
        const int code = RunCommand(cmd, nullptr, &err);
        (notices ? p.notice : p.plain) = ReadPng(shot.string());
        if (!notices) continue;
        p.exitCode = code;
        p.stderrText = err;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (auto e = ParseEventLine(line); e && e->ev() == "messagebox") p.boxes.push_back(*e);
    }
    return p;
}

// The rows at the picture's bottom where the notice and the plain run differ.
int NoticeRows(const RgbImage& a, const RgbImage& b) {
    int rows = 0;
    for (int y = 0; y < a.height; ++y) {
        bool differ = false;
        for (int x = 0; x < a.width && !differ; ++x) differ = a.At(x, y) != b.At(x, y);
        rows += differ ? 1 : 0;
    }
    return rows;
}

TEST(UiLanguage, TheLocaleChoosesTheLanguageOfTheEnginesBoxesAndNotices) {
    struct Row {
        const char* name;
        const char* env;
        const char* extra;
        const char* askStart;  // the restore box's text begins so
        const char* caption;   // the engine's box's caption
    };
    const Row rows[] = {
        {"english", "LANG=C.UTF-8", "", "Go back to the snapshot in the quick slot, taken ",
         "Vomarin player"},
        {"japanese", "LANG=ja_JP.UTF-8", "", "クイックスロットのスナップショット (",
         "Vomarin プレイヤー"},
        {"chinese", "LANG=zh_CN.UTF-8", "", "要回到快速存档位中的快照 (", "Vomarin 播放器"},
        {"lc_all_first", "LANG=zh_CN.UTF-8 LC_ALL=ja_JP.UTF-8", "",
         "クイックスロットのスナップショット (", "Vomarin プレイヤー"},
        {"lc_messages_before_lang", "LANG=ja_JP.UTF-8 LC_MESSAGES=en_US.UTF-8", "",
         "Go back to the snapshot in the quick slot, taken ", "Vomarin player"},
        {"option_wins", "LANG=ja_JP.UTF-8", "--ui-language zh", "要回到快速存档位中的快照 (",
         "Vomarin 播放器"},
    };
    std::vector<std::vector<uint8_t>> notices;
    for (const Row& r : rows) {
        GameFolder game(std::string("ui_language_") + r.name);
        game.AddScripts({kCounting});
        Played p = Play(game, r.env, r.extra);
        ASSERT_EQ(p.exitCode, 0) << r.name << ": " << p.stderrText;
        // The game's own box first, as the game has it; then the engine's.
        ASSERT_EQ(p.boxes.size(), 2u) << r.name << ": " << p.stderrText;
        EXPECT_EQ(p.boxes[0].Str("text"), "0") << r.name;
        EXPECT_EQ(p.boxes[1].Str("caption"), r.caption) << r.name;
        EXPECT_EQ(p.boxes[1].Str("text").rfind(r.askStart, 0), 0u)
            << r.name << ": " << p.boxes[1].Str("text");
        // The quick save's notice is over the picture, at its bottom.
        ASSERT_TRUE(p.notice && p.plain) << r.name;
        const int rowsDrawn = NoticeRows(*p.notice, *p.plain);
        EXPECT_GT(rowsDrawn, 8) << r.name << ": no notice";
        EXPECT_LT(rowsDrawn, 60) << r.name << ": more than a notice";
        notices.push_back(p.notice->rgb);
    }
    // Each language its own words: English, Japanese and Chinese notices differ.
    EXPECT_NE(notices[0], notices[1]);
    EXPECT_NE(notices[1], notices[2]);
    EXPECT_NE(notices[0], notices[2]);
    EXPECT_EQ(notices[1], notices[3]) << "LC_ALL comes before LANG";
    EXPECT_EQ(notices[2], notices[5]) << "--ui-language comes before LANG";
}

// The engine's own box for a quick slot that holds no snapshot, and a failed
// start's explanation, as LANG chooses: caption, sentence and reason in the
// language; the original program's start-up box stays as it is.
TEST(UiLanguage, TheLocaleChoosesTheLanguageOfRefusalsAndStartupFailures) {
    struct Row {
        const char* name;
        const char* env;
        const char* caption;
        const char* refusal;  // the box's text is "<first> <path><second>"
        const char* refusalEnd;
        const char* startup;  // the stderr line explaining a damaged archive
    };
    const Row rows[] = {
        {"english", "LANG=C.UTF-8", "Vomarin player", "The snapshot ",
         " cannot be restored: not a snapshot of this engine.", "has no readable entry 0"},
        {"japanese", "LANG=ja_JP.UTF-8", "Vomarin プレイヤー", "スナップショット ",
         " を復元できません: このエンジンのスナップショットではありません。",
         "は壊れているか、スクリプトアーカイブではありません。"},
        {"chinese", "LANG=zh_CN.UTF-8", "Vomarin 播放器", "无法恢复快照 ", "：不是本引擎的快照。",
         "已损坏或不是脚本档案"},
        {"lc_all_first", "LANG=zh_CN.UTF-8 LC_ALL=ja_JP.UTF-8", "Vomarin プレイヤー",
         "スナップショット ", " を復元できません: このエンジンのスナップショットではありません。",
         "は壊れているか、スクリプトアーカイブではありません。"},
    };
    for (const Row& r : rows) {
        GameFolder game(std::string("ui_language_refusal_") + r.name);
        game.AddScripts({kCounting});
        fs::create_directories(game.Path("data"));
        const fs::path snap = game.Path("data") / "quick.snap";
        std::ofstream(snap, std::ios::binary) << "PNG and other things";
        std::ofstream(game.Path("input.txt")) << "300 key 0x4C alt\n";
        const fs::path log = game.Path("events.jsonl");
        auto run = [&](const std::string& folder, std::string& err) {
            fs::remove(log);
            const int code =
                RunCommand("env -u LC_ALL -u LC_MESSAGES -u LANG " + std::string(r.env) + " " +
                               ShellQuote(BuildPath("vomarin")) + " --headless --events " +
                               ShellQuote(log.string()) + " --data-dir " +
                               ShellQuote(game.Path("data").string()) + " --input " +
                               ShellQuote(game.Path("input.txt").string()) + " --max-time 1000 " +
                               ShellQuote(folder) + " </dev/null",
                           nullptr, &err);
            std::vector<LoggedEvent> boxes;
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                if (auto e = ParseEventLine(line); e && e->ev() == "messagebox")
                    boxes.push_back(*e);
            return std::make_pair(code, boxes);
        };
        std::string err;
        auto [code, boxes] = run(game.Dir().string(), err);
        ASSERT_EQ(code, 0) << r.name << ": " << err;
        ASSERT_EQ(boxes.size(), 2u) << r.name << ": " << err;
        EXPECT_EQ(boxes[1].Str("caption"), r.caption) << r.name;
        EXPECT_EQ(boxes[1].Str("text"), r.refusal + snap.string() + r.refusalEnd) << r.name;

        // A readable archive that holds no script archive: one box, the original's.
        GameFolder damaged(std::string("ui_language_damaged_") + r.name);
        damaged.WriteIni("bad.arc");
        damaged.WriteFile("bad.arc", std::string("\x06\x00\x00\x00", 4));
        auto [failed, startBoxes] = run(damaged.Dir().string(), err);
        EXPECT_EQ(failed, 1) << r.name;
        ASSERT_EQ(startBoxes.size(), 1u) << r.name << ": " << err;
        EXPECT_EQ(startBoxes[0].Str("caption"), "起動エラー") << r.name;
        EXPECT_EQ(startBoxes[0].Str("text"), "game が見つかりません") << r.name;
        EXPECT_NE(err.find(r.startup), std::string::npos) << r.name << ": " << err;
    }
}

// The backlog says its keys in the language LANG chooses, under the game's
// own messages, which stay as the game drew them.
TEST(UiLanguage, TheBacklogsKeyLineIsInTheLanguageAndTheGamesTextIsNot) {
    // The demo's playthrough up to the park's first lines, then Alt+B.
    std::string input;
    {
        std::ifstream in(fs::path(VOMARIN_SOURCE_DIR) / "demo" / "playthrough.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("box", 0) == 0 || std::atoi(line.c_str()) < 9000) input += line + "\n";
        }
    }
    input += "9000 key 0x42 alt\n";
    std::vector<RgbImage> shots;
    for (const char* env : {"LANG=C.UTF-8", "LANG=ja_JP.UTF-8", "LANG=zh_CN.UTF-8"}) {
        GameFolder game(std::string("ui_language_backlog_") + std::to_string(shots.size()));
        CopyDemo(game);
        std::ofstream(game.Path("input.txt")) << input;
        const fs::path shot = game.Path("backlog.png");
        std::string err;
        const int code =
            RunCommand("env -u LC_ALL -u LC_MESSAGES -u LANG " + std::string(env) + " " +
                           ShellQuote(BuildPath("vomarin")) + " --headless --input " +
                           ShellQuote(game.Path("input.txt").string()) + " --data-dir " +
                           ShellQuote(game.Path("data").string()) + " --screenshot-at " +
                           ShellQuote("9500:" + shot.string()) + " --max-time 10000 " +
                           ShellQuote(game.Dir().string()) + " </dev/null",
                       nullptr, &err);
        ASSERT_EQ(code, 0) << env << ": " << err;
        std::optional<RgbImage> image = ReadPng(shot.string());
        ASSERT_TRUE(image) << env;
        shots.push_back(*image);
    }
    // Rows [from, to) of a picture.
    auto band = [](const RgbImage& image, int from, int to) {
        return std::vector<uint8_t>(image.rgb.begin() + size_t(from) * image.width * 3,
                                    image.rgb.begin() + size_t(to) * image.width * 3);
    };
    const int h = shots[0].height, keysFrom = h - 60;
    for (size_t i = 1; i < shots.size(); ++i) {
        ASSERT_EQ(shots[i].height, h);
        EXPECT_EQ(band(shots[i], 0, keysFrom / 2), band(shots[0], 0, keysFrom / 2))
            << i << ": the game's messages in the backlog changed with the language";
        EXPECT_NE(band(shots[i], keysFrom, h), band(shots[0], keysFrom, h))
            << i << ": the key line is the English one";
    }
    EXPECT_NE(band(shots[1], keysFrom, h), band(shots[2], keysFrom, h));
    // The key line is drawn: its band is not the panel's plain ground.
    const std::vector<uint8_t> keys = band(shots[0], keysFrom, h);
    EXPECT_NE(std::count(keys.begin(), keys.end(), keys[0]), std::ptrdiff_t(keys.size()));
}

}  // namespace
