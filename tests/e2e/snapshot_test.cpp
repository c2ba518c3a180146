// Whole-engine snapshots on the demo: a run that stops at a moment and writes a
// snapshot, and a second process that restores it and plays the rest of the
// scripted input, must show, log and sound exactly as the run that never
// stopped — at every key scene of both branches, and in the middle of a
// text's reveal, a wipe, a menu and the name entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/snapshot.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoSource = fs::path(VOMARIN_SOURCE_DIR) / "demo";
constexpr uint64_t kStep = 10;  // the headless clock's default step
constexpr size_t kWavHeader = 44;
// The sound mixed up to a time: 44100 Hz, 16-bit stereo.
size_t WavBytesUntil(uint64_t ms) {
    return size_t(ms * 44100 / 1000) * 4;
}

struct Input {
    std::vector<std::string> boxes;                        // "box N" lines, in order
    std::vector<std::pair<uint64_t, std::string>> events;  // time, the rest of the line
    std::vector<std::pair<uint64_t, std::string>> shots;   // "# shot MS FILE"
    uint64_t end = 0;
};

Input ParseInput(const std::string& text) {
    Input in;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream w(line);
        std::string first;
        if (!(w >> first)) continue;
        if (first == "#") {
            std::string word, file;
            uint64_t ms;
            if (w >> word >> ms >> file && word == "shot") in.shots.push_back({ms, file});
            continue;
        }
        std::string body = line.substr(0, line.find('#'));
        if (first == "box") {
            in.boxes.push_back(body);
            continue;
        }
        uint64_t ms = std::stoull(first);
        std::string rest = body.substr(body.find(first) + first.size());
        in.events.push_back({ms, rest});
        in.end = std::max(in.end, ms);
    }
    return in;
}

// The input of the restored run: the boxes not answered yet, and the events
// after the moment, their times counted from the restored run's first frame
// (the frame after the snapshot's).
std::string RestInput(const Input& in, uint64_t at, size_t boxesAnswered) {
    std::string out;
    for (size_t i = boxesAnswered; i < in.boxes.size(); ++i) out += in.boxes[i] + "\n";
    for (const auto& [ms, rest] : in.events)
        if (ms > at) out += std::to_string(ms > at + kStep ? ms - at - kStep : 0) + rest + "\n";
    return out;
}

bool AnyTaskIn(const SnapshotParts& s, std::initializer_list<uint8_t> states) {
    for (int i = 0; i < kTaskCount; ++i)
        if (s.vm->activeMask & (1u << i))
            for (uint8_t st : states)
                if (s.vm->tasks[size_t(i)].state == st) return true;
    return false;
}

enum class Kind { Scene, Reveal, Wipe, Menu, InputBox, Fade, Sound };

// The snapshot shows the moment it is said to be.
bool Shows(const SnapshotParts& s, Kind kind) {
    switch (kind) {
        case Kind::Scene:
            return s.SystemOpen();
        case Kind::Reveal:
            return AnyTaskIn(s, {kMessageReveal});
        case Kind::Wipe:
            return s.gfx.runningWipe >= 0;
        case Kind::Menu:
            return AnyTaskIn(s, {kHotspotWait, kChoiceWait, kMenuPairWait});
        case Kind::InputBox:
            return s.text.inputBox != nullptr;
        case Kind::Fade:
            for (size_t i = 0; i < s.audio.channels.size(); ++i)
                if (s.sound.channels[i].hasClip && s.audio.channels[i].fadeMode != 0) return true;
            return false;
        case Kind::Sound:
            for (const snapshot::ChannelPlayback& c : s.sound.channels)
                if (c.playing) return true;
            return false;
    }
    return false;
}

struct Case {
    const char* branch;
    const char* file;  // under demo/
    const char* what;
    uint64_t ms;
    Kind kind;
};

class SnapshotRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(SnapshotRoundTrip, RestoredRunMatchesTheUninterruptedOne) {
    const Case& c = GetParam();
    const std::string inputText = ReadAll(kDemoSource / c.file);
    const Input input = ParseInput(inputText);
    ASSERT_FALSE(input.shots.empty());
    const std::string tag = std::string(c.branch) + "_" + c.what;

    // The uninterrupted run.
    GameFolder whole("snap_whole_" + tag);
    CopyDemo(whole);
    if (HasFatalFailure()) return;
    std::vector<std::string> args = {"--audio-out", whole.Path("audio.wav").string(),
                                     "--screenshot", whole.Path("end.png").string()};
    std::vector<std::string> later;
    for (const auto& [ms, file] : input.shots)
        if (ms > c.ms) {
            args.push_back("--screenshot-at");
            args.push_back(std::to_string(ms) + ":" + whole.Path(file).string());
            later.push_back(file);
        }
    RunResult full = whole.Run(args, inputText);
    ASSERT_EQ(full.exitCode, 0) << full.stderrText;
    const std::string fullLog = whole.ReadFile("events.jsonl");
    const std::string fullWav = whole.ReadFile("audio.wav");

    // The first process: the same input up to the moment, then the snapshot.
    GameFolder part("snap_part_" + tag);
    CopyDemo(part);
    if (HasFatalFailure()) return;
    const std::string snap = part.Path("moment.snap").string();
    RunResult first = part.Run(
        {"--max-time", std::to_string(c.ms), "--snapshot-at", std::to_string(c.ms) + ":" + snap},
        inputText);
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    {
        std::string bytes = ReadAll(snap);
        std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        SnapshotParts s;
        std::string error;
        ASSERT_TRUE(ReadSnapshot(span, 0, nullptr, s, error)) << error;
        EXPECT_TRUE(Shows(s, c.kind)) << "the snapshot at " << c.ms << " is not " << c.what;
        EXPECT_LT(bytes.size(), size_t(2) << 20) << "the snapshot is larger than 2 MB";
    }

    // The second process: restored, the rest of the input.
    std::vector<std::string> rest = {"--restore",    snap,
                                     "--audio-out",  part.Path("audio.wav").string(),
                                     "--screenshot", part.Path("end.png").string()};
    for (const auto& [ms, file] : input.shots)
        if (ms > c.ms) {
            rest.push_back("--screenshot-at");
            rest.push_back(std::to_string(ms - c.ms - kStep) + ":" + part.Path(file).string());
        }
    RunResult second = part.Run(rest, RestInput(input, c.ms, first.All("messagebox").size()));
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;

    // The restored run counts from the frame after the snapshot's.
    EXPECT_EQ(LogLinesAfter(part.ReadFile("events.jsonl"), "\"ev\":\"restore\""),
              LogLinesFrom(fullLog, c.ms + 1, -int64_t(c.ms + kStep)));
    for (const std::string& file : later)
        EXPECT_TRUE(part.ReadFile(file) == whole.ReadFile(file)) << file << " differs";
    EXPECT_TRUE(part.ReadFile("end.png") == whole.ReadFile("end.png"))
        << "the last picture differs";
    const std::string wav = part.ReadFile("audio.wav");
    const size_t from = kWavHeader + WavBytesUntil(c.ms);
    ASSERT_GE(fullWav.size(), from);
    ASSERT_GE(wav.size(), kWavHeader);
    EXPECT_EQ(wav.size() - kWavHeader, fullWav.size() - from) << "the sound's length differs";
    EXPECT_TRUE(wav.compare(kWavHeader, std::string::npos, fullWav, from) == 0)
        << "the sound differs";
}

// The key scenes of both branches (their "# shot" lines), and moments inside
// unfinished business found by taking a snapshot every 100 ms: the first
// snapshot of each kind.
const char* const kStreet = "playthrough.txt";
const char* const kLake = "playthrough_lake.txt";

INSTANTIATE_TEST_SUITE_P(
    Demo, SnapshotRoundTrip,
    ::testing::Values(Case{"street", kStreet, "title", 1100, Kind::Menu},
                      Case{"street", kStreet, "name", 1900, Kind::InputBox},
                      Case{"street", kStreet, "park", 6500, Kind::Scene},
                      Case{"street", kStreet, "choice", 13000, Kind::Menu},
                      Case{"street", kStreet, "street", 16000, Kind::Scene},
                      Case{"street", kStreet, "ending", 23000, Kind::Scene},
                      Case{"street", kStreet, "mid_reveal", 2500, Kind::Reveal},
                      Case{"street", kStreet, "mid_wipe", 2100, Kind::Wipe},
                      Case{"street", kStreet, "mid_fade", 16600, Kind::Fade},
                      Case{"street", kStreet, "input_box_open", 1300, Kind::InputBox},
                      Case{"street", kStreet, "sound_playing", 1300, Kind::Sound},
                      Case{"lake", kLake, "settings", 2600, Kind::Menu},
                      Case{"lake", kLake, "choice", 17500, Kind::Menu},
                      Case{"lake", kLake, "lake", 20500, Kind::Scene},
                      Case{"lake", kLake, "ending", 27500, Kind::Scene},
                      Case{"lake", kLake, "loaded", 31000, Kind::Scene},
                      Case{"lake", kLake, "mid_reveal", 7500, Kind::Reveal},
                      Case{"lake", kLake, "mid_wipe", 7100, Kind::Wipe},
                      Case{"lake", kLake, "input_box_open", 6400, Kind::InputBox}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.branch) + "_" + info.param.what;
    });

// A damaged or foreign snapshot: its box, a stderr line, exit code 1.
struct Refusal {
    const char* name;
    const char* why;  // in the stderr line
};

class SnapshotRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(SnapshotRefused, GivesItsBoxAndExitCodeOne) {
    const Refusal& r = GetParam();
    GameFolder game(std::string("snap_refused_") + r.name);
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const std::string snap = game.Path("s.snap").string();
    ASSERT_EQ(game.Run({"--max-time", "1100", "--snapshot-at", "1100:" + snap},
                       ReadAll(kDemoSource / kStreet))
                  .exitCode,
              0);
    std::string bytes = ReadAll(snap);
    std::string name = r.name;
    std::string gameArg;
    if (name == "cut") {
        bytes.resize(bytes.size() / 2);
    } else if (name == "changed") {
        bytes[bytes.size() - 10] ^= 0x40;
    } else if (name == "newer") {
        bytes[8] = 9;
    } else if (name == "other_game") {
        // The same files under another .ini name are another game.
        fs::rename(game.Path("demo.ini"), game.Path("other.ini"));
    } else if (name == "other_archive") {
        std::string arc = game.ReadFile("scripts.arc");
        arc.back() ^= 1;
        game.WriteFile("scripts.arc", arc);
    }
    std::ofstream(snap, std::ios::binary | std::ios::trunc) << bytes;
    if (name == "missing") fs::remove(snap);
    RunResult run = game.Run({"--restore", snap});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.stderrText.find("cannot be restored: "), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find(r.why), std::string::npos) << run.stderrText;
    auto boxes = run.All("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Str("text").find(r.why), std::string::npos);
    EXPECT_TRUE(run.All("window").empty()) << "a refused snapshot opened a window";
}

INSTANTIATE_TEST_SUITE_P(Files, SnapshotRefused,
                         ::testing::Values(Refusal{"cut", "cut"},
                                           Refusal{"changed", "cut or changed"},
                                           Refusal{"newer", "snapshot format 9"},
                                           Refusal{"other_game", "another game"},
                                           Refusal{"other_archive", "another script archive"},
                                           Refusal{"missing", "cannot open"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --save-dir: the save made at the choice goes there and not into the game
// folder; a later run finds it there (the load at the title finds a save and
// shows no "nothing saved yet" box), and without it the same run finds none.
TEST(SaveFolder, SavesGoThereAndAreLoadedFromThere) {
    GameFolder game("save_dir_game");
    CopyDemo(game);
    if (HasFatalFailure()) return;
    const fs::path saves = game.Dir().parent_path() / "save_dir_saves";
    fs::remove_all(saves);
    RunResult street = game.Run({"--save-dir", saves.string()}, ReadAll(kDemoSource / kStreet));
    ASSERT_EQ(street.exitCode, 0) << street.stderrText;
    EXPECT_TRUE(fs::exists(saves / "save1.dat")) << "the save is not in the save folder";
    EXPECT_FALSE(fs::exists(game.Path("save1.dat"))) << "the save went into the game folder";
    EXPECT_NE(street.stderrText.find("save files go to " + saves.string()), std::string::npos)
        << street.stderrText;

    // The lake playthrough's load at 5300 ms, before anything is saved in it.
    const std::string lake = ReadAll(kDemoSource / kLake);
    auto nothingSaved = [](const RunResult& r) {
        for (const LoggedEvent& e : r.All("messagebox"))
            if (e.Str("text") == "还没有存档。") return true;
        return false;
    };
    RunResult withSaves = game.Run({"--save-dir", saves.string(), "--max-time", "6000"}, lake);
    ASSERT_EQ(withSaves.exitCode, 0) << withSaves.stderrText;
    EXPECT_FALSE(nothingSaved(withSaves)) << "the save in the save folder was not found";
    RunResult without = game.Run({"--max-time", "6000"}, lake);
    ASSERT_EQ(without.exitCode, 0) << without.stderrText;
    EXPECT_TRUE(nothingSaved(without)) << "a save was found where none is";
    EXPECT_EQ(without.stderrText.find("save files go to"), std::string::npos) << without.stderrText;
}

}  // namespace
