/*
 * Writes small audio files into a temporary folder, lets the track code find them, and renders
 * them through a mixer to check the samples, the end notice and its frame. The samples count
 * upwards, so an output value tells which source frame it came from. Most playback cases run
 * synchronously on the test's thread, where rendering and notice delivery are separate steps that
 * a test can place something between. The last case repeats the basic playback with a worker
 * thread decoding.
 */
#include "platform/shared/cd_tracks.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A temporary game folder, removed at the end of the test.
struct TempDir {
    // Where a CdTracks is used, the folder is declared before it, so it is destroyed later, once
    // the player no longer holds a track file. Two of these must not be alive in one test, as they
    // would share a path.
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("vomarin_cd_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name can repeat from run to run, so whatever an interrupted run left behind is
        // cleared first; stray tracks would change the scan results.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Writes a stereo 16-bit track whose frame i holds (i + 1, -(i + 1)).
void WriteTrack(const fs::path& file, int frames, int rate = 44100, int major = SF_FORMAT_WAV,
                int subtype = SF_FORMAT_PCM_16) {
    // Lets a test name a nested folder that does not exist yet.
    fs::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = major | subtype;
    SNDFILE* f = sf_open(file.string().c_str(), SFM_WRITE, &info);
    // A failure here leaves only this helper; the calling test goes on without the file.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i) {
        // Counting from 1 keeps the first frame different from silence, and the negated right
        // channel exposes swapped channels. Frame counts have to stay within 32767 for the values
        // to fit; the largest used is 10000.
        s.push_back(int16_t(i + 1));
        s.push_back(int16_t(-(i + 1)));
    }
    // Counts frames, not samples: each frame takes two values from the vector.
    sf_writef_short(f, s.data(), frames);
    // Closing completes the file, so it has to happen before anything scans or plays it.
    sf_close(f);
}

TEST(CdTracks, NamingConventions) {
    struct Row {
        const char* file;
        int major;
        int track;
    };
    // The underscore and the leading zero are optional, and upper or lower case does not matter in
    // the name or the extension.
    const Row rows[] = {
        {"track01.wav", SF_FORMAT_WAV, 1},    {"track2.wav", SF_FORMAT_WAV, 2},
        {"track_03.flac", SF_FORMAT_FLAC, 3}, {"Track_4.FLAC", SF_FORMAT_FLAC, 4},
        {"TRACK12.wav", SF_FORMAT_WAV, 12},
    };
    for (const Row& r : rows) {
        TempDir dir;
        WriteTrack(dir.path / r.file, 100, 44100, r.major);
        WriteTrack(dir.path / "notatrack.wav", 100);
        WriteTrack(dir.path / "track123.wav", 100);  // three digits: not a track name
        TrackList list = ScanTrackFolder(dir.path.string());
        // A track's number fixes its place, so the list is as long as the highest number: TRACK12
        // alone gives 12 entries and is the last. Had track123 counted, the size would not match.
        ASSERT_EQ(list.files.size(), size_t(r.track)) << r.file;
        EXPECT_EQ(fs::path(list.files.back()).filename(), r.file) << r.file;
    }
}

TEST(CdTracks, FolderOrder) {
    TempDir dir;
    fs::path game = dir.path / "game", extra = dir.path / "extra";
    WriteTrack(game / "track01.wav", 10);
    // Neither the extra folder nor the cd folder exists yet, so the search has to pass over
    // missing folders.
    TrackList list = FindTracks(TrackFolders(extra.string(), game.string(), "DISC"));
    EXPECT_EQ(list.folder, game.string());
    // Each step adds a track to a folder of higher rank while the earlier ones stay in place, so
    // the result has to move: game, game/cd, game/cd/DISC and at last the extra folder.
    WriteTrack(game / "cd" / "track01.wav", 10);
    list = FindTracks(TrackFolders(extra.string(), game.string(), "DISC"));
    EXPECT_EQ(list.folder, (game / "cd").string());
    WriteTrack(game / "cd" / "DISC" / "track01.wav", 10);
    list = FindTracks(TrackFolders(extra.string(), game.string(), "DISC"));
    EXPECT_EQ(list.folder, (game / "cd" / "DISC").string());
    // Without a label the label's folder is not searched.
    list = FindTracks(TrackFolders(extra.string(), game.string(), ""));
    EXPECT_EQ(list.folder, (game / "cd").string());
    WriteTrack(extra / "track01.wav", 10);
    list = FindTracks(TrackFolders(extra.string(), game.string(), "DISC"));
    EXPECT_EQ(list.folder, extra.string());
}

TEST(CdTracks, PlaylistNamesTheTracks) {
    TempDir dir;
    WriteTrack(dir.path / "opening.wav", 10);
    WriteTrack(dir.path / "ending.flac", 10, 44100, SF_FORMAT_FLAC);
    {
        std::FILE* f = std::fopen((dir.path / "playlist.txt").string().c_str(), "w");
        // A dash and a blank line each take a track number without audio, and the carriage return
        // must not end up in the file name. The four lines make tracks 1 to 4.
        std::fputs("-\nopening.wav\r\n\nending.flac\n", f);
        std::fclose(f);
    }
    TrackList list = ScanTrackFolder(dir.path.string());
    ASSERT_EQ(list.files.size(), 4u);
    EXPECT_TRUE(list.files[0].empty());
    EXPECT_EQ(fs::path(list.files[1]).filename(), "opening.wav");
    EXPECT_TRUE(list.files[2].empty());
    EXPECT_EQ(fs::path(list.files[3]).filename(), "ending.flac");
    std::vector<std::string> lines = DescribeTracks(list);
    // One line comes before the tracks, so track n is at index n: 1 + 4 = 5 lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "01 (data track)");
    EXPECT_EQ(lines[2], "02 opening.wav");
}

TEST(CdTracks, MissingNumberIsADataTrack) {
    TempDir dir;
    WriteTrack(dir.path / "track01.wav", 10);
    WriteTrack(dir.path / "track03.wav", 10);
    SoundMixer mixer;
    CdTracks cd(mixer, CdTracks::Mode::Synchronous, "", dir.path.string());
    ASSERT_TRUE(cd.Open(""));
    // The count is the highest number found, not the number of files, so the gap at 2 is a track
    // that cannot be played and 4 is beyond the end.
    EXPECT_EQ(cd.TrackCount(), 3);
    EXPECT_FALSE(cd.IsAudioTrack(2));
    EXPECT_FALSE(cd.Play(2));
    EXPECT_FALSE(cd.Play(4));
    EXPECT_TRUE(cd.Play(3));
}

TEST(CdTracks, NoTracksOpensWithNone) {
    TempDir dir;
    SoundMixer mixer;
    CdTracks cd(mixer, CdTracks::Mode::Synchronous, "", dir.path.string());
    // An empty folder is not an error: opening succeeds, and only playing fails.
    EXPECT_TRUE(cd.Open("LABEL"));
    EXPECT_EQ(cd.TrackCount(), 0);
    EXPECT_FALSE(cd.Play(1));
}

// Renders in periods of `period` frames, delivering notices after each.
std::vector<int16_t> RenderAll(SoundMixer& mixer, CdTracks& cd, size_t frames, size_t period) {
    std::vector<int16_t> all;
    // Interleaved stereo, hence two samples per frame.
    std::vector<int16_t> out(period * 2);
    // Whole periods are rendered, so the result can be longer than asked: 5305 frames in periods
    // of 100 give 5400.
    for (size_t done = 0; done < frames; done += period) {
        mixer.Render(out.data(), period);
        all.insert(all.end(), out.begin(), out.end());
        // The end of a track is noticed while rendering, but onComplete runs here, between
        // periods.
        cd.DeliverNotices();
    }
    return all;
}

TEST(CdTracks, StreamsTheTrackAndNotifiesAtItsLastSample) {
    struct Row {
        const char* file;
        int major;
    };
    for (const Row& r : {Row{"track01.wav", SF_FORMAT_WAV}, Row{"track01.flac", SF_FORMAT_FLAC}}) {
        TempDir dir;
        WriteTrack(dir.path / r.file, 10000, 44100, r.major);  // more than one decode chunk
        SoundMixer mixer;
        CdTracks cd(mixer, CdTracks::Mode::Synchronous, "", dir.path.string());
        int notices = 0;
        cd.onComplete = [&](uint32_t id) {
            EXPECT_EQ(id, cd.DeviceId());
            ++notices;
        };
        ASSERT_TRUE(cd.Open(""));
        ASSERT_TRUE(cd.Play(1));
        EXPECT_TRUE(cd.IsPlaying());
        // The track ends inside the period that covers frames 9900 to 10199. The completion frame
        // must still be exactly 10000, not the period's edge.
        std::vector<int16_t> out = RenderAll(mixer, cd, 12000, 300);
        EXPECT_EQ(notices, 1) << r.file;
        EXPECT_EQ(cd.LastCompletionFrame(), 10000u) << r.file;
        EXPECT_FALSE(cd.IsPlaying());
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(out[1], -1);
        // Index 2 * n is the left sample of frame n. The last frame, 9999, holds 10000, and
        // silence follows at once.
        EXPECT_EQ(out[2 * 9999], 10000) << r.file;
        EXPECT_EQ(out[2 * 10000], 0) << r.file;
    }
}

TEST(CdTracks, StopCancelsTheNotice) {
    TempDir dir;
    WriteTrack(dir.path / "track01.wav", 100);
    SoundMixer mixer;
    CdTracks cd(mixer, CdTracks::Mode::Synchronous, "", dir.path.string());
    int notices = 0;
    cd.onComplete = [&](uint32_t) { ++notices; };
    cd.Open("");
    cd.Play(1);
    std::vector<int16_t> out(400);
    mixer.Render(out.data(), 200);  // the track ends inside this period
    // The end has been rendered but not yet announced. Stopping in between has to drop the waiting
    // notice, or the program would hear of the end of a track it had stopped itself.
    cd.Stop();
    cd.DeliverNotices();
    EXPECT_EQ(notices, 0);
}

TEST(CdTracks, OtherRatesAreResampled) {
    TempDir dir;
    WriteTrack(dir.path / "track01.wav", 1000, 22050);
    SoundMixer mixer;
    CdTracks cd(mixer, CdTracks::Mode::Synchronous, "", dir.path.string());
    cd.Open("");
    cd.Play(1);
    // Each source frame lasts two output frames, so 1000 become 2000; rendering 2200 goes past the
    // end.
    std::vector<int16_t> out = RenderAll(mixer, cd, 2200, 100);
    EXPECT_EQ(out[2 * 1], 1);  // halfway between 1 and 2, rounded down
    EXPECT_EQ(out[2 * 2], 2);
    EXPECT_EQ(cd.LastCompletionFrame(), 2000u);  // 1000 frames at half the rate
}

// A track resumed at an output frame (a restored snapshot) continues exactly
// as the track played from its start does from that frame, at any rate and
// in any format: sought where the format seeks exactly, decoded up to the
// frame where it does not, refused past the end.
TEST(CdTracks, ResumesSampleForSampleFromAnyFrame) {
    struct Row {
        const char* file;
        int rate;
        int major;
        int subtype;
    };
    // The rows cover equal, lower and higher rates than the 44100 output, and 16-bit, float,
    // lossless and lossy files.
    for (const Row& r : {Row{"track01.wav", 44100, SF_FORMAT_WAV, SF_FORMAT_PCM_16},
                         Row{"track01.wav", 22050, SF_FORMAT_WAV, SF_FORMAT_PCM_16},
                         Row{"track01.wav", 48000, SF_FORMAT_WAV, SF_FORMAT_FLOAT},
                         Row{"track01.flac", 32000, SF_FORMAT_FLAC, SF_FORMAT_PCM_16},
                         Row{"track01.ogg", 44100, SF_FORMAT_OGG, SF_FORMAT_VORBIS}}) {
        TempDir dir;
        // More than one decode chunk.
        WriteTrack(dir.path / r.file, 9000, r.rate, r.major, r.subtype);
        // Length in output frames, rounded down: 9000 frames at 22050 give 18000, and at 48000
        // they give 8268 (from 8268.75).
        const size_t outputFrames = size_t(uint64_t(9000) * 44100 / uint64_t(r.rate));
        SoundMixer mixer;
        CdTracks cd(mixer, CdTracks::Mode::Synchronous, "", dir.path.string());
        ASSERT_TRUE(cd.Open(""));
        ASSERT_TRUE(cd.Play(1)) << r.file << " " << r.rate;
        // The reference is a full render, not the written values, because Vorbis does not return
        // them exactly. The 400 extra frames bring the silence after the end into the comparison.
        const std::vector<int16_t> whole = RenderAll(mixer, cd, outputFrames + 400, 100);
        for (uint64_t at : {uint64_t(0), uint64_t(1), uint64_t(4095), uint64_t(7777),
                            uint64_t(outputFrames - 1)}) {
            // The position counts output frames, not frames of the file.
            ASSERT_TRUE(cd.PlayFrom(1, at)) << r.file << " " << r.rate << " at " << at;
            std::vector<int16_t> rest = RenderAll(mixer, cd, outputFrames + 400 - at, 100);
            // Both renders are rounded up to whole periods, so their lengths can differ. At 48000,
            // resuming at 4095 yields 4600 frames where 8700 - 4095 = 4605 are needed; the zeros
            // added equal the silence after the track.
            rest.resize(whole.size() - size_t(at) * 2);
            EXPECT_TRUE(
                std::equal(rest.begin(), rest.end(), whole.begin() + std::ptrdiff_t(at) * 2))
                << r.file << " " << r.rate << " resumed at " << at;
        }
        // Ten frames of margin keep the rounding of the length from mattering. Such a start is
        // refused instead of playing silence.
        EXPECT_FALSE(cd.PlayFrom(1, outputFrames + 10)) << r.file << ": past the end";
    }
}

TEST(CdTracks, ThreadedModeFillsFromTheWorker) {
    TempDir dir;
    WriteTrack(dir.path / "track01.wav", 5000);
    SoundMixer mixer;
    CdTracks cd(mixer, CdTracks::Mode::Threaded, "", dir.path.string());
    int notices = 0;
    cd.onComplete = [&](uint32_t) { ++notices; };
    cd.Open("");
    ASSERT_TRUE(cd.Play(1));
    // Give the worker time to decode ahead, as the audio device's first periods would.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Six periods of 1024. The track ends in the fifth, between frames 4096 and 5119, and the
    // notice must name frame 5000 just as in synchronous mode.
    std::vector<int16_t> out = RenderAll(mixer, cd, 6144, 1024);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(cd.LastCompletionFrame(), 5000u);
    EXPECT_EQ(out[2 * 4999], 5000);
    EXPECT_EQ(out[2 * 5000], 0);
}

}  // namespace
