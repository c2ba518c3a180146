// The demo game played to its ending through both branches of its choice, as
// run-demo.sh plays it: the key scenes' pictures and the whole sound output
// must stay what they were, byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoSource = fs::path(VOMARIN_SOURCE_DIR) / "demo";
const fs::path kGoldens = kDemoSource / "goldens.txt";
const char* kRefresh =
    "If the change is on purpose (new art, a new scene, a font update), refresh the goldens with\n"
    "    VOMARIN_UPDATE_GOLDENS=1 build/tests/e2e_tests --gtest_filter='*Demo*'\n"
    "(ctest runs it as Branches/Demo.* and DemoSettings.*),\n"
    "look at the new pictures in build/e2e-games/demo_*/, and commit demo/goldens.txt.";

// FNV-1a, 64 bits: enough to tell two pictures apart, and no library needed.
std::string Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// "<run> <file> <hash>" per line.
std::map<std::string, std::string> ReadGoldens() {
    std::map<std::string, std::string> g;
    std::istringstream in(ReadAll(kGoldens));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string run, file, hash;
        if (words >> run >> file >> hash) g[run + " " + file] = hash;
    }
    return g;
}

void WriteGoldens(const std::map<std::string, std::string>& g) {
    std::ofstream out(kGoldens, std::ios::binary | std::ios::trunc);
    out << "# FNV-1a (64-bit) of the demo playthroughs' screenshots and sound capture.\n"
           "# Written by VOMARIN_UPDATE_GOLDENS=1 tests/e2e_tests --gtest_filter='*Demo*'.\n";
    for (const auto& [key, hash] : g) out << key << " " << hash << "\n";
}

bool Updating() {
    const char* v = std::getenv("VOMARIN_UPDATE_GOLDENS");
    return v && *v && std::string(v) != "0";
}

struct Playthrough {
    const char* run;                 // name in the goldens
    const char* file;                // under demo/
    std::vector<std::string> texts;  // texts the player must have seen, in order
    const char* folder = "";         // the demo's folder under build/demo/
    const char* quitText = "要退出游戏吗？";
    const char* codepageSaid = "code page 936 (Chinese";  // detected from its texts
};

class Demo : public ::testing::TestWithParam<Playthrough> {};

TEST_P(Demo, ReachesTheEndingWithTheSamePicturesAndSound) {
    const Playthrough& p = GetParam();
    GameFolder game(std::string("demo_") + p.run);
    CopyDemo(game, p.folder);
    if (HasFatalFailure()) return;
    const fs::path input = kDemoSource / p.file;
    std::vector<PlaythroughShot> shots = ShotsOf(input);
    ASSERT_FALSE(shots.empty()) << input << " names no screenshots";

    std::vector<std::string> args = {"--audio-out", game.Path("audio.wav").string(), "--texthook",
                                     game.Path("texts.jsonl").string()};
    for (const PlaythroughShot& s : shots) {
        args.push_back("--screenshot-at");
        args.push_back(s.ms + ":" + game.Path(s.file).string());
    }
    RunResult r = game.Run(args, ReadAll(input));

    // The run ends through the title's quit button, with exit code 0.
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Without --codepage the game's own texts chose its code page, once.
    EXPECT_NE(r.stderrText.find(p.codepageSaid), std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("code page"), r.stderrText.rfind("code page")) << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().Str("text"), p.quitText);
    EXPECT_EQ(boxes.back().Num("answer"), 6);
    EXPECT_FALSE(r.All("cd_play").empty()) << "the CD music never started";
    EXPECT_FALSE(r.All("cd_stop").empty()) << "the music was not stopped at the quit";
    auto writes = r.All("file_write");
    ASSERT_FALSE(writes.empty()) << "the choice was not saved";
    EXPECT_EQ(writes[0].Str("name"), "save1.dat");
    EXPECT_EQ(writes[0].Num("ok"), 1);

    // The story the player read, in order.
    std::vector<std::string> seen;
    std::istringstream hook(game.ReadFile("texts.jsonl"));
    for (std::string line; std::getline(hook, line);)
        if (auto e = ParseEventLine(line)) seen.push_back(e->Str("text"));
    size_t at = 0;
    for (const std::string& t : p.texts) {
        while (at < seen.size() && seen[at] != t) ++at;
        EXPECT_LT(at, seen.size())
            << p.run << ": the text \"" << t << "\" was not shown (in order)";
    }

    std::map<std::string, std::string> goldens = ReadGoldens();
    std::vector<std::string> files;
    for (const PlaythroughShot& s : shots) files.push_back(s.file);
    files.push_back("audio.wav");
    bool changed = false;
    for (const std::string& f : files) {
        ASSERT_TRUE(fs::exists(game.Path(f))) << f << " was not written";
        std::string key = std::string(p.run) + " " + f;
        std::string hash = Fnv1a(game.ReadFile(f));
        if (Updating()) {
            goldens[key] = hash;
            continue;
        }
        if (!goldens.count(key)) {
            ADD_FAILURE() << key << " has no golden hash.\n" << kRefresh;
            changed = true;
        } else if (goldens[key] != hash) {
            ADD_FAILURE() << key << " changed: " << game.Path(f).string() << " hashes to " << hash
                          << ", the golden is " << goldens[key] << ".";
            changed = true;
        }
    }
    if (Updating()) WriteGoldens(goldens);
    if (changed) ADD_FAILURE() << kRefresh;
}

INSTANTIATE_TEST_SUITE_P(
    Branches, Demo,
    ::testing::Values(
        Playthrough{"street",
                    "playthrough.txt",
                    {"星夜小径", "请输入你的名字，按回车确定：", "小明 坐在长椅上，等一个人。",
                     "小明！让你久等了吧？", "去哪里？", "哟，小明，小雪！",
                     "下次我们三个人一起来吧。", "终", "星夜小径"}},
        Playthrough{
            "lake",
            "playthrough_lake.txt",
            {"音乐音量 8    音效音量 8", "音乐音量 9    音效音量 8", "音乐音量 9    音效音量 7",
             "林风 坐在长椅上，等一个人。", "去哪里？", "湖面上有两个月亮呢。", "终",
             // loaded from the save made at the choice
             "湖面上有两个月亮呢。", "终"}},
        // The same game in Japanese: Shift-JIS texts, glyphs and marks.
        Playthrough{"ja_street",
                    "playthrough.txt",
                    {"星夜の小径", "名前を入力してエンターで決定：",
                     "小明 はベンチで人を待っている。", "小明！待たせちゃった？", "どこへ？",
                     "よう、小明、小雪！", "今度は三人で来よう。", "終", "星夜の小径"},
                    "ja",
                    "ゲームを終了しますか？",
                    "code page 932 (Japanese"}),
    [](const ::testing::TestParamInfo<Playthrough>& info) { return std::string(info.param.run); });

// The volumes changed in the settings are kept in the settings store and come
// back at the next start.
TEST(DemoSettings, VolumesAreKeptForTheNextRun) {
    GameFolder game("demo_settings");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    RunResult first = game.Run({}, ReadAll(kDemoSource / "playthrough_lake.txt"));
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    ASSERT_FALSE(first.All("registry_write").empty());

    // Second run: open the settings and close at once; the screen shows 9 and 7.
    RunResult second =
        game.Run({"--texthook", game.Path("texts.jsonl").string(), "--max-time", "2000"},
                 "1000 move 320 342\n1200 lbutton\n");
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    EXPECT_NE(game.ReadFile("texts.jsonl").find("音乐音量 9    音效音量 7"), std::string::npos)
        << game.ReadFile("texts.jsonl");
}

}  // namespace
