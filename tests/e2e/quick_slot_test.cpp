// The quick slot from scripted keys (headless): Alt+Q takes a snapshot into
// the game's data folder, Alt+L goes back to it after the engine's box asks.
// Going back must give what the run that never left that moment gives; a
// damaged or foreign quick slot is refused with a box and the game goes on as
// if the key had not been pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoSource = fs::path(VOMARIN_SOURCE_DIR) / "demo";
constexpr size_t kWavHeader = 44;
size_t WavBytesUntil(uint64_t ms) {
    return size_t(ms * 44100 / 1000) * 4;
}

struct Timed {
    uint64_t ms;
    std::string rest;  // the line after its time
};

// The demo's street playthrough: its timed lines, in order.
std::vector<Timed> Playthrough() {
    std::vector<Timed> out;
    std::istringstream lines(ReadAll(kDemoSource / "playthrough.txt"));
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream w(line);
        uint64_t ms;
        if (w >> ms) out.push_back({ms, line.substr(line.find_first_not_of("0123456789"))});
    }
    return out;
}

std::string Line(uint64_t ms, const std::string& rest) {
    return std::to_string(ms) + " " + rest + "\n";
}

// Alt+Q (at the park scene, a message waiting for its click; in the middle of
// a text's reveal), a click that moves the story on, Alt+L 1500 ms later
// answered Yes: from there the run is the uninterrupted one 1500 ms later,
// pictures, log and sound. With Ctrl held a while between the save and the
// load, the game's clock has run ahead of the platform's by then, and the
// reveal's deadlines must keep their distance from the game's clock.
struct Going {
    const char* name;
    uint64_t save;  // Alt+Q; Alt+L comes 1500 ms later
    bool fastForwardBetween;
};

class QuickSlotBack : public ::testing::TestWithParam<Going> {};

TEST_P(QuickSlotBack, GivesTheUninterruptedRun) {
    const uint64_t kSave = GetParam().save, kShift = 1500, kLoad = kSave + kShift;
    const std::vector<uint64_t> shots = {9000, 13000, 16000, 23000};
    const std::vector<Timed> play = Playthrough();

    GameFolder whole("quick_slot_whole");
    CopyDemo(whole);
    if (HasFatalFailure()) return;
    std::vector<std::string> args = {"--audio-out", whole.Path("audio.wav").string()};
    for (uint64_t ms : shots) {
        args.push_back("--screenshot-at");
        args.push_back(std::to_string(ms) + ":" + whole.Path(std::to_string(ms) + ".png").string());
    }
    std::string wholeInput = "box 6\n";  // the demo's quit box
    for (const Timed& e : play) wholeInput += Line(e.ms, e.rest);
    RunResult full = whole.Run(args, wholeInput);
    ASSERT_EQ(full.exitCode, 0) << full.stderrText;

    GameFolder back("quick_slot_back");
    CopyDemo(back);
    if (HasFatalFailure()) return;
    const fs::path data = back.Path("data");
    // The box that asks before going back, then the demo's own quit box.
    std::string input = "box 6\nbox 6\n";
    for (const Timed& e : play)
        if (e.ms <= kSave) input += Line(e.ms, e.rest);
    input += Line(kSave, "key 0x51 alt");
    input += Line(kSave + 500, "lbutton");
    if (GetParam().fastForwardBetween)
        input += Line(kSave + 600, "ctrl down") + Line(kSave + 1200, "ctrl up");
    input += Line(kLoad, "key 0x4C alt");
    for (const Timed& e : play)
        if (e.ms > kSave) input += Line(e.ms + kShift, e.rest);
    std::vector<std::string> backArgs = {"--data-dir", data.string(), "--audio-out",
                                         back.Path("audio.wav").string()};
    for (uint64_t ms : shots) {
        backArgs.push_back("--screenshot-at");
        backArgs.push_back(std::to_string(ms + kShift) + ":" +
                           back.Path(std::to_string(ms) + ".png").string());
    }
    RunResult run = back.Run(backArgs, input);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(data / "quick.snap")) << "the quick slot is not in the data folder";
    ASSERT_EQ(run.All("snapshot").size(), 1u);
    ASSERT_EQ(run.All("restore").size(), 1u);
    auto boxes = run.All("messagebox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].Str("text").find("What was played since then is lost"), std::string::npos)
        << boxes[0].Str("text");

    EXPECT_EQ(LogLinesAfter(back.ReadFile("events.jsonl"), "\"ev\":\"restore\""),
              LogLinesFrom(whole.ReadFile("events.jsonl"), kSave, int64_t(kShift)));
    for (uint64_t ms : shots) {
        const std::string png = std::to_string(ms) + ".png";
        EXPECT_FALSE(whole.ReadFile(png).empty()) << png;
        EXPECT_TRUE(back.ReadFile(png) == whole.ReadFile(png)) << png << " differs";
    }
    const std::string fullWav = whole.ReadFile("audio.wav"), wav = back.ReadFile("audio.wav");
    const size_t from = kWavHeader + WavBytesUntil(kSave), at = kWavHeader + WavBytesUntil(kLoad);
    ASSERT_GE(fullWav.size(), from);
    ASSERT_GE(wav.size(), at);
    EXPECT_EQ(wav.size() - at, fullWav.size() - from) << "the sound's length differs";
    EXPECT_TRUE(wav.compare(at, std::string::npos, fullWav, from) == 0) << "the sound differs";
}

INSTANTIATE_TEST_SUITE_P(Slots, QuickSlotBack,
                         ::testing::Values(Going{"park", 6000, false},
                                           Going{"mid_reveal_fast_forward_between", 2500, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The backlog goes back with the game: opened 100 ms after Alt+Q and 100 ms
// after Alt+L, it shows the same picture, though two more messages were read
// in between (and shown by the backlog then).
TEST(QuickSlotBacklog, GoesBackWithTheGame) {
    GameFolder game("quick_slot_backlog");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    std::string input = "box 6\n";  // the box that asks before going back
    for (const Timed& e : Playthrough())
        if (e.ms <= 6000) input += Line(e.ms, e.rest);
    input +=
        "6000 key 0x51 alt\n6100 key 0x42 alt\n6300 key 27\n"
        "7000 lbutton\n9500 lbutton\n"
        "9900 key 0x42 alt\n10100 key 27\n"
        "10500 key 0x4C alt\n10600 key 0x42 alt\n";
    std::vector<std::string> args = {"--data-dir", game.Path("data").string(), "--max-time",
                                     "10800"};
    for (const char* shot : {"6200:saved.png", "10000:between.png", "10700:restored.png"}) {
        const std::string s(shot);
        args.push_back("--screenshot-at");
        args.push_back(s.substr(0, s.find(':') + 1) +
                       game.Path(s.substr(s.find(':') + 1)).string());
    }
    RunResult r = game.Run(args, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.All("restore").size(), 1u) << r.stderrText;
    const std::string saved = game.ReadFile("saved.png"), between = game.ReadFile("between.png"),
                      restored = game.ReadFile("restored.png");
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(between == saved) << "the backlog did not show the messages read after the save";
    EXPECT_TRUE(restored == saved) << "the backlog after going back is not the one at the save";
}

// A quick slot that cannot be restored: Alt+L at 3000 ms shows one box and
// one stderr line naming the reason, nothing is restored, and the rest of the
// run is the run without the key, line for line.
struct Refusal {
    const char* name;
    const char* why;  // in the box and the stderr line
};

class QuickSlotRefused : public ::testing::TestWithParam<Refusal> {
protected:
    static constexpr uint64_t kLoad = 3000, kEnd = 8000;

    static std::string Input(bool withKey) {
        std::string input;
        bool pressed = !withKey;
        for (const Timed& e : Playthrough()) {
            if (!pressed && e.ms > kLoad) {
                input += Line(kLoad, "key 0x4C alt");
                pressed = true;
            }
            if (e.ms <= kEnd) input += Line(e.ms, e.rest);
        }
        return input;
    }

    // A snapshot of the demo (or of its Japanese copy, another game) at 2500 ms.
    static std::string SnapshotOf(const std::string& folder) {
        GameFolder game("quick_slot_source" + (folder.empty() ? "" : "_" + folder));
        CopyDemo(game, folder);
        const std::string snap = game.Path("s.snap").string();
        RunResult r = game.Run({"--max-time", "2500", "--snapshot-at", "2500:" + snap},
                               ReadAll(kDemoSource / "playthrough.txt"));
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return ReadAll(snap);
    }
};

TEST_P(QuickSlotRefused, ShowsItsBoxAndTheGameGoesOn) {
    const Refusal& r = GetParam();
    const std::string name = r.name;
    static const std::string reference = [] {
        GameFolder plain("quick_slot_refused_reference");
        CopyDemo(plain);
        RunResult run = plain.Run({"--max-time", std::to_string(kEnd)}, Input(false));
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        return plain.ReadFile("events.jsonl");
    }();
    static const std::string demoSnapshot = SnapshotOf("");

    GameFolder game("quick_slot_refused_" + name);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const fs::path data = game.Path("data");
    fs::create_directories(data);
    std::string bytes = demoSnapshot;
    if (name == "cut") {
        bytes.resize(bytes.size() / 2);
    } else if (name == "newer") {
        bytes[8] = 9;
    } else if (name == "changed") {
        bytes[bytes.size() - 10] ^= 0x40;
    } else if (name == "other_game") {
        bytes = SnapshotOf("ja");
    } else if (name == "not_a_snapshot") {
        bytes = "PNG and other things";
    }
    if (name != "missing") std::ofstream(data / "quick.snap", std::ios::binary) << bytes;
    std::vector<std::string> args = {"--max-time", std::to_string(kEnd)};
    if (name != "no_folder") args.insert(args.end(), {"--data-dir", data.string()});

    RunResult run = game.Run(args, Input(true));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(run.All("restore").empty()) << "a refused quick slot was restored";
    auto boxes = run.All("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Str("text").find(r.why), std::string::npos) << boxes[0].Str("text");
    EXPECT_NE(run.stderrText.find("cannot be restored: "), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find(r.why), std::string::npos) << run.stderrText;
    // The game went on untouched: its log is the log without the key.
    std::vector<std::string> lines;
    std::istringstream log(game.ReadFile("events.jsonl"));
    for (std::string line; std::getline(log, line);)
        if (line.find("\"ev\":\"messagebox\"") == std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines, LogLinesFrom(reference, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Slots, QuickSlotRefused,
    ::testing::Values(Refusal{"missing", "there is no snapshot in the quick slot yet"},
                      Refusal{"cut", "cut"}, Refusal{"changed", "cut or changed"},
                      Refusal{"newer", "snapshot format 9"}, Refusal{"other_game", "another game"},
                      Refusal{"not_a_snapshot", "not a snapshot of this engine"},
                      Refusal{"no_folder", "no data folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
