// Sound clips, CD music and mixer volumes as the player hears them: scripts run
// by the headless engine, everything the mixer produced read back from --audio-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

constexpr uint32_t kRate = 44100;

void Put16(std::string& b, uint32_t v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A square wave: `periodFrames` frames per period at the clip's own rate,
// `frames` frames long, every channel alike. 8-bit samples are unsigned.
std::string SquareSamples(uint16_t bits, uint16_t channels, uint32_t frames, uint32_t periodFrames,
                          int amplitude) {
    std::string s;
    for (uint32_t f = 0; f < frames; ++f) {
        int v = (f % periodFrames) < periodFrames / 2 ? amplitude : -amplitude;
        for (uint16_t c = 0; c < channels; ++c) {
            if (bits == 8)
                s += char(uint8_t(128 + v));
            else
                Put16(s, uint16_t(int16_t(v)));
        }
    }
    return s;
}

// A sound entry: the 18 bytes of a WAVEFORMATEX, the sample length, the samples.
std::string SoundEntry(uint16_t bits, uint16_t channels, uint32_t rate,
                       const std::string& samples) {
    uint16_t align = uint16_t(channels * bits / 8);
    std::string e;
    Put16(e, 1);
    Put16(e, channels);
    Put32(e, rate);
    Put32(e, rate * align);
    Put16(e, align);
    Put16(e, bits);
    Put16(e, 0);
    Put32(e, uint32_t(samples.size()));
    return e + samples;
}

// A 44100 Hz 16-bit stereo WAV file.
std::string WavFile(const std::string& samples) {
    std::string w = "RIFF";
    Put32(w, 36 + uint32_t(samples.size()));
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, 2);
    Put32(w, kRate);
    Put32(w, kRate * 4);
    Put16(w, 4);
    Put16(w, 16);
    w += "data";
    Put32(w, uint32_t(samples.size()));
    return w + samples;
}

// The capture read back: interleaved left, right.
struct Capture {
    std::vector<int16_t> s;
    size_t Frames() const { return s.size() / 2; }
    int16_t L(size_t f) const { return s[2 * f]; }
    int16_t R(size_t f) const { return s[2 * f + 1]; }
    static size_t FrameAt(double ms) { return size_t(ms * kRate / 1000.0); }
    // RMS of one side (0 left, 1 right) over [fromMs, toMs).
    double Rms(int side, double fromMs, double toMs) const {
        size_t a = std::min(FrameAt(fromMs), Frames()), b = std::min(FrameAt(toMs), Frames());
        if (b <= a) return 0;
        double sum = 0;
        for (size_t f = a; f < b; ++f) sum += double(s[2 * f + side]) * s[2 * f + side];
        return std::sqrt(sum / double(b - a));
    }
    int Peak(int side, double fromMs, double toMs) const {
        int p = 0;
        size_t a = std::min(FrameAt(fromMs), Frames()), b = std::min(FrameAt(toMs), Frames());
        for (size_t f = a; f < b; ++f) p = std::max(p, std::abs(int(s[2 * f + side])));
        return p;
    }
    // First frame at or after `from` where either side is not 0; Frames() when none.
    size_t FirstSound(size_t from = 0) const {
        for (size_t f = from; f < Frames(); ++f)
            if (L(f) != 0 || R(f) != 0) return f;
        return Frames();
    }
    size_t LastSound() const {
        for (size_t f = Frames(); f > 0; --f)
            if (L(f - 1) != 0 || R(f - 1) != 0) return f - 1;
        return 0;
    }
    // Sign changes of one side in [fromMs, toMs), zeros skipped.
    int SignChanges(int side, double fromMs, double toMs) const {
        int n = 0, last = 0;
        for (size_t f = FrameAt(fromMs); f < std::min(FrameAt(toMs), Frames()); ++f) {
            int v = s[2 * f + side];
            int sign = v > 0 ? 1 : v < 0 ? -1 : 0;
            if (sign != 0 && last != 0 && sign != last) ++n;
            if (sign != 0) last = sign;
        }
        return n;
    }
};

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Checks the header the capture promises (16-bit stereo 44100 Hz PCM) and reads its samples.
::testing::AssertionResult ReadCapture(const std::string& bytes, Capture& out) {
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(8, 8, "WAVEfmt ") != 0)
        return ::testing::AssertionFailure() << "not a WAV file (" << bytes.size() << " bytes)";
    if (Le32(bytes, 20) != (2u << 16 | 1u) || Le32(bytes, 24) != kRate ||
        Le32(bytes, 32) != (16u << 16 | 4u))
        return ::testing::AssertionFailure() << "not 16-bit stereo PCM at 44100 Hz";
    if (bytes.compare(36, 4, "data") != 0)
        return ::testing::AssertionFailure() << "no data chunk at 36";
    uint32_t size = Le32(bytes, 40);
    if (size != bytes.size() - 44 || Le32(bytes, 4) != 36 + size)
        return ::testing::AssertionFailure() << "sizes in the header do not match the file";
    out.s.resize(size / 2);
    if (!out.s.empty()) std::memcpy(out.s.data(), bytes.data() + 44, out.s.size() * 2);
    return ::testing::AssertionSuccess();
}

std::vector<std::string> BoxTexts(const RunResult& r) {
    std::vector<std::string> out;
    for (const LoggedEvent& e : r.All("messagebox"))
        out.push_back(e.Str("caption") + "=" + e.Str("text"));
    return out;
}

// Entry 0: 16-bit mono 22050 Hz, a 441 Hz square (50 frames a period), one second.
// Entry 1: 8-bit mono 11025 Hz, a 315 Hz square (35 frames), half a second.
// Entry 2: 16-bit stereo 44100 Hz, a 441 Hz square, one second.
constexpr int kToneA = 12000, kToneB = 64 * 256, kToneC = 16000;

void AddSoundArchive(GameFolder& game) {
    game.WriteFile("snd/a.wav", SoundEntry(16, 1, 22050, SquareSamples(16, 1, 22050, 50, kToneA)));
    game.WriteFile("snd/b.wav", SoundEntry(8, 1, 11025, SquareSamples(8, 1, 5512, 35, 64)));
    game.WriteFile("snd/c.wav", SoundEntry(16, 2, 44100, SquareSamples(16, 2, 44100, 100, kToneC)));
    std::string err;
    int rc = RunCommand(ShellQuote(BuildPath("sciarc")) + " create " +
                            ShellQuote(game.Path("sounds.arc").string()) + " " +
                            ShellQuote(game.Path("snd/a.wav").string()) + " " +
                            ShellQuote(game.Path("snd/b.wav").string()) + " " +
                            ShellQuote(game.Path("snd/c.wav").string()),
                        nullptr, &err);
    ASSERT_EQ(rc, 0) << err;
}

// cd/track02.wav: 300 ms of a 882 Hz square at 10000; no track 1, so it is the data track.
constexpr double kTrackMs = 300;
constexpr int kTrackAmplitude = 10000;

void AddCdTrack(GameFolder& game) {
    game.WriteFile("cd/track02.wav", WavFile(SquareSamples(16, 2, uint32_t(kTrackMs * kRate / 1000),
                                                           50, kTrackAmplitude)));
}

const char* kOpen = R"(
        AssignText s0, ""
        OpenSystem 320, 240, 1, 4, s0, g0
        OpenAudioArchive 0, g1, "sounds.arc"
)";

// Channel 0 panned hard left, channel 1 hard right, so each side of the
// capture holds one channel. Both loop; channel 0 fades, channel 1 is stopped,
// then track 2 plays three times.
std::string MainScript() {
    return std::string(kOpen) + R"(
        SetSoundPan 0, -10000
        SetSoundPan 1, 10000
        Wait 500
        PlaySoundClip 0, 0, 0, 0
        PlaySoundClip 1, 0, 1, 0
        Wait 1000
        GetSoundPlaying 0, g2
        ShowValueBox "ch0", g2
        FadeOutSound 0
        Wait 6000
        GetSoundPlaying 0, g2
        ShowValueBox "ch0", g2
        GetSoundPlaying 1, g2
        ShowValueBox "ch1", g2
        StopSoundClip 1
        Wait 500
        GetSoundPlaying 1, g2
        ShowValueBox "ch1", g2
        PlayCdTrack 2, 3
        GetCdPlaying g3
        ShowValueBox "cd", g3
cd_wait:
        Wait 10
        GetCdPlaying g3
        JumpIfNotEqual g3, 0, cd_wait
        ShowValueBox "cd", g3
        Wait 300
        EndAllTasks
)";
}

class AudioRun : public ::testing::Test {
protected:
    void SetUp() override {
        AddSoundArchive(game);
        AddCdTrack(game);
        game.AddScripts({MainScript()});
        run = game.Run({"--audio-out", game.Path("out.wav").string()});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_TRUE(ReadCapture(game.ReadFile("out.wav"), cap));
    }
    const LoggedEvent* First(const std::string& ev, const std::string& key = "",
                             int64_t value = 0) const {
        for (const LoggedEvent& e : run.events)
            if (e.ev() == ev && (key.empty() || e.Num(key) == value)) return &e;
        return nullptr;
    }
    // One folder per test: ctest runs the tests of this fixture side by side.
    GameFolder game{std::string("audio_main_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    RunResult run;
    Capture cap;
};

TEST_F(AudioRun, PlayersSeeTheChannelAndTrackStates) {
    EXPECT_EQ(BoxTexts(run),
              (std::vector<std::string>{"ch0=1", "ch0=0", "ch1=1", "ch1=0", "cd=1", "cd=0"}));
}

TEST_F(AudioRun, SilenceUntilTheClipsStartThenBothChannelsOnTheirOwnSide) {
    const LoggedEvent* start0 = First("sound_start", "channel", 0);
    const LoggedEvent* start1 = First("sound_start", "channel", 1);
    ASSERT_TRUE(start0 && start1);
    EXPECT_EQ(start0->Num("looping"), 1);
    EXPECT_EQ(start1->Num("entry"), 1);
    // PlaySoundClip ends the turn: the second clip starts one frame later.
    EXPECT_EQ(start1->Num("t"), start0->Num("t") + 10);
    double t = double(start0->Num("t"));
    EXPECT_GE(t, 500);
    // Nothing at all before the start; the frame that starts the clips is mixed right after it.
    size_t first = cap.FirstSound();
    EXPECT_GE(double(first) * 1000 / kRate, t - 10) << "sound before the start";
    EXPECT_LE(double(first) * 1000 / kRate, t + 10) << "the start is late";
    // Panned fully, the far side of each channel is silent; the near side is the tone itself.
    EXPECT_EQ(cap.Peak(0, t + 50, t + 950), kToneA);
    EXPECT_EQ(cap.Peak(1, t + 50, t + 950), kToneB);
    // Each clip's own rate: 441 Hz at 22050 Hz and 315 Hz at 11025 Hz give 882 and 630 sign changes
    // a second.
    EXPECT_NEAR(cap.SignChanges(0, t + 20, t + 1020), 882, 2);
    EXPECT_NEAR(cap.SignChanges(1, t + 20, t + 1020), 630, 2);
}

TEST_F(AudioRun, TheFadeFallsFourDecibelsEveryTickAndThenStops) {
    const LoggedEvent* start = First("sound_start", "channel", 0);
    const LoggedEvent* stop0 = First("sound_stop", "channel", 0);
    ASSERT_TRUE(start && stop0);
    // The fade begins one second after the start (give or take the waits' frames).
    double fadeFrom = double(start->Num("t")) + 1000;
    double fadeEnd = double(stop0->Num("t"));
    // 25 ticks to -100 dB, the 26th stops the clip: about 5.2 s.
    EXPECT_NEAR(fadeEnd - fadeFrom, 5200, 260);
    std::vector<double> rms;
    for (double w = fadeFrom + 200; w + 200 <= fadeFrom + 2600; w += 200)
        rms.push_back(cap.Rms(0, w, w + 200));
    for (size_t i = 1; i < rms.size(); ++i) {
        EXPECT_LT(rms[i], rms[i - 1]) << "window " << i;
        // -4 dB a tick is an amplitude of 10^(-0.2) = 0.631 each 200 ms.
        EXPECT_NEAR(rms[i] / rms[i - 1], 0.631, 0.05) << "window " << i;
    }
    EXPECT_EQ(cap.Peak(0, fadeEnd, fadeEnd + 500), 0) << "the faded channel still sounds";
    // The other side went on untouched through the whole fade.
    EXPECT_EQ(cap.Peak(1, fadeEnd - 200, fadeEnd), kToneB);
    EXPECT_NEAR(cap.Rms(1, fadeFrom + 200, fadeFrom + 400),
                cap.Rms(1, fadeEnd - 400, fadeEnd - 200), 1.0);
}

TEST_F(AudioRun, StopSilencesAtOnceAndStopsWithinTwoTicks) {
    const LoggedEvent* stop0 = First("sound_stop", "channel", 0);
    ASSERT_TRUE(stop0);
    const LoggedEvent* stop1 = nullptr;
    // Pointers into the run's own events: All() returns copies that end with the loop.
    for (const LoggedEvent& e : run.events)
        if (e.ev() == "sound_stop" && e.Num("channel") == 1) stop1 = &e;
    ASSERT_TRUE(stop1);
    const LoggedEvent* cd = First("cd_play");
    ASSERT_TRUE(cd);
    // The right side ends when the stop command runs, not when the buffer stops.
    size_t silentFrom = 0;
    for (size_t f = Capture::FrameAt(double(stop0->Num("t")));
         f < Capture::FrameAt(double(cd->Num("t")) - 20); ++f)
        if (cap.R(f) != 0) silentFrom = f + 1;
    double silentMs = double(silentFrom) * 1000 / kRate;
    EXPECT_GT(double(stop1->Num("t")), silentMs);
    EXPECT_LE(double(stop1->Num("t")) - silentMs, 420);
}

TEST_F(AudioRun, TheTrackPlaysItsLengthTimesItsRepeats) {
    std::vector<LoggedEvent> plays = run.All("cd_play");
    ASSERT_EQ(plays.size(), 3u);
    for (size_t i = 0; i < plays.size(); ++i) {
        EXPECT_EQ(plays[i].Num("track"), 2) << i;
        EXPECT_EQ(plays[i].Num("repeats"), int64_t(3 - i)) << i;
    }
    // After the clips, only the CD sounds; each play starts within a frame of the last one's end.
    size_t first = cap.FirstSound(Capture::FrameAt(double(plays[0].Num("t")) - 20));
    size_t last = cap.LastSound();
    ASSERT_LT(first, cap.Frames());
    double spanMs = double(last + 1 - first) * 1000 / kRate;
    EXPECT_GE(spanMs, 3 * kTrackMs);
    EXPECT_LE(spanMs, 3 * kTrackMs + 3 * 10);
    size_t sounding = 0;
    for (size_t f = first; f <= last; ++f) sounding += cap.L(f) != 0;
    EXPECT_EQ(sounding, 3 * size_t(kTrackMs * kRate / 1000));
    EXPECT_EQ(cap.Peak(0, double(first) * 1000 / kRate, double(last) * 1000 / kRate),
              kTrackAmplitude);
    for (size_t i = 1; i < plays.size(); ++i)
        EXPECT_NEAR(double(plays[i].Num("t") - plays[i - 1].Num("t")), kTrackMs, 10) << i;
}

TEST_F(AudioRun, ARepeatedRunIsTheSameToTheByte) {
    RunResult again = game.Run({"--audio-out", game.Path("again.wav").string()});
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    std::string a = game.ReadFile("out.wav"), b = game.ReadFile("again.wav");
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the two captures differ";
}

TEST(Audio, TheDataTrackCannotBePlayedAndSwitchesTheCdOff) {
    GameFolder game("audio_data_track");
    AddCdTrack(game);
    game.AddScripts({std::string(kOpen) + R"(
        PlayCdTrack 1, 1
        GetCdPlaying g2
        ShowValueBox "cd", g2
        PlayCdTrack 2, 1
        GetCdPlaying g2
        ShowValueBox "cd", g2
        EndAllTasks
)"});
    AddSoundArchive(game);  // the opening lines open it
    RunResult r = game.Run({"--audio-out", game.Path("out.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> boxes = BoxTexts(r);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0],
              "ＣＤエラー="
              "ＣＤがセットされていないか、\n他のアプリケーションで使用中のため演奏できません。\n"
              "ＣＤ音源の使用を中止します。");
    // From then on the CD stays off, without another box.
    EXPECT_EQ(boxes[1], "cd=0");
    EXPECT_EQ(boxes[2], "cd=0");
    EXPECT_TRUE(r.All("cd_play").empty());
    Capture cap;
    ASSERT_TRUE(ReadCapture(game.ReadFile("out.wav"), cap));
    EXPECT_EQ(cap.FirstSound(), cap.Frames()) << "something played";
}

// Plays 2: the clip twice in a row, then the channel is idle; the channel's
// stored volume reaches the clip loaded after it was set.
TEST(Audio, ACountedClipPlaysItsCountAtTheStoredVolume) {
    GameFolder game("audio_counted");
    AddSoundArchive(game);
    game.AddScripts({std::string(kOpen) + R"(
        SetSoundVolume 2, 8000
        PlaySoundClip 2, 0, 1, 2
        Wait 100
        GetSoundPlaying 2, g2
        ShowValueBox "ch2", g2
        Wait 1200
        GetSoundPlaying 2, g2
        ShowValueBox "ch2", g2
        EndAllTasks
)"});
    RunResult r = game.Run({"--audio-out", game.Path("out.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"ch2=1", "ch2=0"}));
    std::vector<LoggedEvent> starts = r.All("sound_start");
    ASSERT_EQ(starts.size(), 2u);
    for (const LoggedEvent& e : starts) {
        EXPECT_EQ(e.Num("channel"), 2);
        EXPECT_EQ(e.Num("looping"), 0);
    }
    // The second play starts in the first update after the first one ended.
    EXPECT_NEAR(double(starts[1].Num("t") - starts[0].Num("t")), 500, 10);
    ASSERT_EQ(r.All("sound_end").size(), 1u);
    EXPECT_EQ(r.All("sound_end")[0].Num("channel"), 2);
    Capture cap;
    ASSERT_TRUE(ReadCapture(game.ReadFile("out.wav"), cap));
    size_t first = cap.FirstSound(), last = cap.LastSound();
    ASSERT_LT(first, cap.Frames());
    double spanMs = double(last + 1 - first) * 1000 / kRate;
    EXPECT_GE(spanMs, 999);
    EXPECT_LE(spanMs, 1000 + 10);
    // 8000 of 10000 is -20 dB: a tenth of the amplitude.
    EXPECT_NEAR(cap.Peak(0, double(first) * 1000 / kRate, double(last) * 1000 / kRate),
                kToneB * 0.1, 1.0);
}

// The wave and master lines scale what the clips produce by (v / 65535)^2 each,
// where v is the line's value, twice the script's.
TEST(Audio, MixerLinesScaleTheClipsBySquaredVolume) {
    GameFolder game("audio_mixer");
    AddSoundArchive(game);
    game.AddScripts({std::string(kOpen) + R"(
        PlaySoundClip 0, 0, 2, 0
        Wait 300
        SetWaveVolume 16384
        Wait 300
        SetMasterVolume 24000
        Wait 300
        SetWaveVolume 40000
        Wait 300
        GetWaveVolume g2
        ShowValueBox "wave", g2
        GetMasterVolume g2
        ShowValueBox "master", g2
        SetMasterVolume 0
        Wait 300
        EndAllTasks
)"});
    RunResult r = game.Run({"--audio-out", game.Path("out.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"wave=32767", "master=24000"}));
    Capture cap;
    ASSERT_TRUE(ReadCapture(game.ReadFile("out.wav"), cap));
    double t = double(cap.FirstSound()) * 1000 / kRate;
    auto gain = [](double line) { return (line / 65535) * (line / 65535); };
    struct Row {
        const char* what;
        double at;  // ms after the clip's start, inside the span of one setting
        double factor;
    } rows[] = {
        {"full", 150, 1.0},
        {"wave 32768", 450, gain(32768)},
        {"wave 32768, master 48000", 750, gain(32768) * gain(48000)},
        {"wave 65535, master 48000", 1050, gain(48000)},
        {"master 0", 1350, 0.0},
    };
    for (const Row& row : rows) {
        for (int side = 0; side < 2; ++side) {
            double expected = kToneC * row.factor;
            EXPECT_NEAR(cap.Peak(side, t + row.at, t + row.at + 100), expected, 1.0)
                << row.what << " side " << side;
        }
    }
}

}  // namespace
