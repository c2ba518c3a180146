/*
 * Plays CD tracks through the CD audio object of a test machine, first on a fake device that logs
 * its calls, then with a real track file and the mixer. PlayTrack sends the device a stop and a
 * play; when the track ends, the device's notice comes back through OnPlayFinished, which starts
 * the next repeat or lets the playing end. The CD object has to be created before a track is
 * played and is destroyed through DestroyCdAudio. A device failure shows one message box and
 * switches the CD off.
 */
#include "audio/cd_audio.h"
#include "engine/command_dispatch.h"
#include "engine/frame.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "audio/audio.h"
#include "audio/audio_state.h"
#include "platform/shared/cd_tracks.h"
#include "platform/shared/sound_mixer.h"
#include "tests/support/test_machine.h"
#include "tests/unit/audio/audio_fakes.h"
#include "vm/engine_texts.h"

namespace {

struct CdGame {
    FakeCd cd;  // outlives the machine, whose CD object closes it
    TestMachine t;
    CdGame() {
        // Has to be set before Open, which already sends the device its "open".
        t.platform.cd = &cd;
        InstallCommands(*t.m);
        t.frame = RunFrame;  // frames update the sound, as the application's do
    }
    CdAudio& Open(const char* label = "DISC") {
        CreateCdAudio(*t.m, label);
        return *t.m->audio->cd;
    }
};

TEST(CdAudio, PlayRepeatsThenStops) {
    CdGame g;
    CdAudio& cd = g.Open();
    EXPECT_EQ(g.cd.calls.at(0), "open DISC");
    EXPECT_EQ(cd.trackCount, 10);
    g.cd.calls.clear();
    cd.PlayTrack(2, 3);
    EXPECT_EQ(g.cd.calls, (std::vector<std::string>{"stop", "play 2"}));
    cd.OnPlayFinished(99);  // another device's notice
    EXPECT_EQ(g.cd.calls.size(), 2u);
    cd.OnPlayFinished(7);
    // Notices with id 7 are taken as this device's. Each of the first two starts a replay of two
    // calls, 2 + 2 * 2 = 6, and the third adds none because the three plays are used up.
    cd.OnPlayFinished(7);
    EXPECT_EQ(g.cd.calls.size(), 6u);
    cd.OnPlayFinished(7);  // the third play has ended
    EXPECT_EQ(g.cd.calls.size(), 6u);
}

TEST(CdAudio, TrackNumbersOutsideTheDisc) {
    CdGame g;
    CdAudio& cd = g.Open();
    g.cd.calls.clear();
    cd.PlayTrack(0, 5);
    // The repeat count is stored even though track 0 is refused and nothing reaches the device.
    EXPECT_EQ(cd.repeats, 5);
    cd.PlayTrack(11, 1);
    EXPECT_TRUE(g.cd.calls.empty());
    cd.PlayTrack(10, 0);  // the last track
    EXPECT_EQ(g.cd.calls.back(), "play 10");
    for (int i = 0; i < 3; ++i) cd.OnPlayFinished(7);  // repeat 0 loops without end
    EXPECT_EQ(g.cd.calls.back(), "play 10");
    // Two calls for the first play and two for each of the three replays: 2 + 3 * 2 = 8.
    EXPECT_EQ(g.cd.calls.size(), 8u);
}

TEST(CdAudio, FailureShowsOneBoxAndSwitchesCdOff) {
    struct Row {
        const char* name;
        bool failPlay, failStop, failClose;
        // Calls to close expected in all, a failing one included: it is not tried again.
        int closes;
    };
    for (Row r : {Row{"play", true, false, false, 1}, Row{"stop", false, true, false, 1},
                  Row{"stop and close", false, true, true, 1}}) {
        CdGame g;
        CdAudio& cd = g.Open();
        g.cd.failPlay = r.failPlay;
        g.cd.failStop = r.failStop;
        g.cd.failClose = r.failClose;
        cd.PlayTrack(3, 0);
        EXPECT_FALSE(cd.isOpen) << r.name;
        EXPECT_FALSE(cd.IsTrackPlaying()) << r.name;
        // With the CD off, neither this play nor the shutdown after it may show a second box or
        // close the device again.
        cd.PlayTrack(3, 0);
        DestroyCdAudio(*g.t.m);
        // An ASSERT, as shown[0] is read next and must exist.
        ASSERT_EQ(g.t.boxes.shown.size(), 1u) << r.name;
        EXPECT_EQ(g.t.boxes.shown[0].caption, texts::kCdErrorCaption);
        EXPECT_EQ(g.t.boxes.shown[0].text, texts::kCdUnavailableText);
        EXPECT_EQ(std::count(g.cd.calls.begin(), g.cd.calls.end(), "close"), r.closes) << r.name;
    }
}

TEST(CdAudio, FailingCloseAtShutdownShowsOneBox) {
    CdGame g;
    CdAudio& cd = g.Open();
    cd.PlayTrack(1, 0);
    g.cd.failClose = true;
    DestroyCdAudio(*g.t.m);
    EXPECT_EQ(g.t.boxes.shown.size(), 1u);
    EXPECT_EQ(std::count(g.cd.calls.begin(), g.cd.calls.end(), "close"), 1);
}

TEST(CdAudio, FailedOpenLeavesCdOff) {
    CdGame g;
    g.cd.failOpen = true;
    CdAudio& cd = g.Open();
    EXPECT_FALSE(cd.isOpen);
    EXPECT_EQ(g.t.boxes.shown.size(), 1u);
    cd.PlayTrack(1, 0);
    EXPECT_EQ(g.cd.calls.size(), 1u);
}

// Real track files through the mixer: each completion lands on the sample
// where its play ends; the repeat starts with the period after the notice,
// as the engine restarts a track between frames.
TEST(CdAudio, ThreePlaysOfARealTrack) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "vomarin_cd_audio_repeat";
    fs::create_directories(dir);
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((dir / "track01.wav").string().c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // A constant level other than 0, so that the first sample of a rendered period tells
        // whether the track sounds. 500 frames fill five periods of 100.
        std::vector<int16_t> s(500, 1000);
        sf_writef_short(f, s.data(), 500);
        sf_close(f);
    }
    TestMachine t;
    SoundMixer mixer;
    CdTracks tracks(mixer, CdTracks::Mode::Synchronous, "", dir.string());
    t.platform.cd = &tracks;
    InstallCommands(*t.m);
    t.frame = RunFrame;  // frames update the sound, as the application's do
    std::vector<uint64_t> ends;
    tracks.onComplete = [&](uint32_t id) {
        // Read before OnPlayFinished, which may start the next play.
        ends.push_back(tracks.LastCompletionFrame());
        OnPlayFinished(*t.m, id);
    };
    CreateCdAudio(*t.m, "");
    t.m->audio->cd->PlayTrack(1, 3);
    std::vector<int16_t> out(2 * 100);
    int sounding = 0;
    for (int period = 0; period < 30; ++period) {
        mixer.Render(out.data(), 100);
        if (out[0] != 0) ++sounding;
        tracks.DeliverNotices();
    }
    // The first play fills frames 0 to 500. Its end is noticed in the silent period from 500 to
    // 600, so the second play runs from 600 to 1100 and the third from 1200 to 1700. That makes 3
    // * 5 = 15 sounding periods; the rest of the 30 show that no fourth play follows.
    EXPECT_EQ(ends, (std::vector<uint64_t>{500, 600 + 500, 1200 + 500}));
    EXPECT_EQ(sounding, 15);
    EXPECT_FALSE(t.m->audio->cd->IsTrackPlaying());
    // Unlike in CdGame, the device is declared after the machine and so is destroyed first. The
    // machine's CD object must therefore be gone before this scope ends.
    DestroyCdAudio(*t.m);
    fs::remove_all(dir);
}

}  // namespace
