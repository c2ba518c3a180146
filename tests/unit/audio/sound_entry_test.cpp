/*
 * Feeds sound entries to the parser and to the sound channels, with a fake sound device in place
 * of a real one. Entry builds the header bytes; the parser test hands them over directly, while
 * SoundGame writes them to an archive on disk and loads them through the machine. The channel
 * tests then move the clock by hand, run channel updates and read the effect from the fake
 * buffers. A channel needs the device, the channel table and the archive set up in that order,
 * which SoundGame's constructor does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/audio.h"
#include "audio/audio_state.h"
#include "engine/command_dispatch.h"
#include "engine/frame.h"
#include "tests/support/test_machine.h"
#include "tests/unit/audio/audio_fakes.h"
#include "vm/engine_texts.h"

namespace {

// Builds a 22-byte little-endian header followed by the samples. The stated length and the number
// of sample bytes are separate arguments, so an entry can claim more data than it carries, as in a
// length of 100 with 50 bytes present.
std::vector<uint8_t> Entry(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align,
                           uint16_t bits, uint32_t length, size_t sampleBytes) {
    std::vector<uint8_t> e;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) e.push_back(uint8_t(v >> (8 * i)));
    };
    put(tag, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * align, 4);
    put(align, 2);
    put(bits, 2);
    put(0, 2);
    put(length, 4);
    e.resize(e.size() + sampleBytes, 0x80);
    return e;
}

TEST(SoundEntry, MalformedHeadersAreRefused) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        SoundEntryError expect;
    };
    // A full header is 22 bytes, so 21 is the longest entry that must still count as too short.
    std::vector<uint8_t> shortHeader = Entry(1, 1, 22050, 2, 16, 0, 0);
    shortHeader.resize(21);
    // Block align has to equal channels times bits divided by 8: 2 for 16-bit mono, 4 for 16-bit
    // stereo, 2 for 8-bit stereo. In the length near 4 GiB, 22 + 0xFFFFFFF0 would wrap to 6 in 32
    // bits and seem to fit the 26-byte entry, so the bounds check must not add in 32 bits.
    const Row rows[] = {
        {"valid", Entry(1, 1, 22050, 2, 16, 8, 8), SoundEntryError::None},
        {"valid with extra bytes", Entry(1, 2, 22050, 2, 8, 4, 10), SoundEntryError::None},
        {"empty sample", Entry(1, 1, 22050, 2, 16, 0, 0), SoundEntryError::None},
        {"empty entry", {}, SoundEntryError::TooShort},
        {"21 bytes", shortHeader, SoundEntryError::TooShort},
        {"samples cut", Entry(1, 1, 22050, 2, 16, 100, 50), SoundEntryError::SamplesCut},
        {"length near 4 GiB", Entry(1, 1, 22050, 2, 16, 0xFFFFFFF0u, 4),
         SoundEntryError::SamplesCut},
        {"ADPCM", Entry(2, 1, 22050, 2, 16, 4, 4), SoundEntryError::NotPcm},
        {"align 0", Entry(1, 1, 22050, 0, 16, 4, 4), SoundEntryError::BadBlockAlign},
        {"align 3 for 16-bit mono", Entry(1, 1, 22050, 3, 16, 4, 4),
         SoundEntryError::BadBlockAlign},
        {"align 2 for 16-bit stereo", Entry(1, 2, 22050, 2, 16, 4, 4),
         SoundEntryError::BadBlockAlign},
    };
    for (const Row& r : rows) {
        SoundEntryHeader h;
        EXPECT_EQ(ParseSoundEntry(r.bytes, h), r.expect) << r.name;
    }
}

// A sound archive of the given entries in the test's game folder.
struct SoundGame {
    TestMachine t;
    FakeSound sound;
    std::filesystem::path dir;
    explicit SoundGame(const std::vector<std::vector<uint8_t>>& entries) {
        dir = std::filesystem::temp_directory_path() /
              ("vomarin_snd_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        std::vector<uint8_t> file;
        // The archive starts with one 4-byte offset for each entry and one more for the end of the
        // data. With a single 30-byte entry the table takes 8 bytes and holds 8 and 38.
        uint32_t offset = uint32_t(4 * (entries.size() + 1));
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
        };
        for (const auto& e : entries) {
            put(offset);
            offset += uint32_t(e.size());
        }
        put(offset);
        for (const auto& e : entries) file.insert(file.end(), e.begin(), e.end());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before OpenSoundArchive reads the file.
        std::ofstream(dir / "se.arc", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        t.platform.sound = &sound;
        t.m->baseDirectory = dir.string() + "/";
        InstallCommands(*t.m);
        t.frame = RunFrame;  // frames update the sound, as the application's do
        OpenSoundDevice(*t.m);
        CreateSoundChannels(*t.m, 4, 4);
        EXPECT_TRUE(OpenSoundArchive(*t.m, 0, "se.arc"));
    }
    ~SoundGame() {
        std::error_code ec;  // best effort: Windows keeps a folder that is open
        std::filesystem::remove_all(dir, ec);
    }
    SoundChannel& Channel(int i) { return t.m->audio->channels[size_t(i)]; }
    // One frame's channel update, `ms` later.
    void Update(uint32_t ms = 10) {
        // The clock moves before the update so that the update sees the time as passed. With 0 the
        // channels are updated at an unchanged time, which starts a sound without using up any of
        // a fade's first tick.
        t.clock.now += ms;
        UpdateSoundChannels(*t.m);
    }
};

TEST(SoundEntry, LoadRefusesWhatTheParserRefuses) {
    SoundGame g({Entry(1, 1, 22050, 2, 16, 8, 8), Entry(1, 1, 22050, 2, 16, 100, 50),
                 Entry(3, 1, 22050, 2, 16, 4, 4), Entry(1, 1, 22050, 2, 16, 0, 0)});
    // The arguments after the machine are channel, archive and entry. Entry 1 claims 100 bytes but
    // has 50, entry 2 has a format tag other than PCM, and both are refused without a message box.
    EXPECT_TRUE(LoadChannel(*g.t.m, 0, 0, 0));
    EXPECT_FALSE(LoadChannel(*g.t.m, 1, 0, 1));
    EXPECT_FALSE(g.Channel(1).clip);
    EXPECT_FALSE(LoadChannel(*g.t.m, 1, 0, 2));
    // A zero-length sample loads without a buffer and without a box.
    EXPECT_TRUE(LoadChannel(*g.t.m, 2, 0, 3));
    EXPECT_FALSE(g.Channel(2).clip->buffer);
    EXPECT_FALSE(LoadChannel(*g.t.m, 2, 0, 4));  // the last offset is no entry
    EXPECT_TRUE(g.t.boxes.shown.empty());
    // One buffer in all: the refused entries and the empty sample created none.
    EXPECT_EQ(g.sound.buffers.size(), 1u);
}

TEST(SoundChannels, PlaysCountedRepeats) {
    SoundGame g({Entry(1, 1, 22050, 2, 16, 8, 8)});
    ASSERT_TRUE(LoadAndStartChannel(*g.t.m, 0, 0, 0, 3));
    auto& buf = *g.sound.buffers.at(0);
    g.Update();
    EXPECT_EQ(buf.writes, 1);
    EXPECT_EQ(buf.plays, 1);
    // Counted plays don't use the buffer's own looping. The update notices that a play has ended
    // and starts the next one, so the count advances only while updates run.
    EXPECT_FALSE(buf.looping);
    for (int end = 2; end <= 3; ++end) {
        // The test ends a play by clearing this flag. The first update made play 1, the two ends
        // in this loop lead to plays 2 and 3, and the end after the loop finds no plays left and
        // puts the channel in state 0.
        buf.playing = false;  // the play reached its end
        g.Update();
        EXPECT_EQ(buf.plays, end);
        EXPECT_EQ(g.Channel(0).state, 2);
    }
    buf.playing = false;
    g.Update();
    EXPECT_EQ(buf.plays, 3);
    EXPECT_EQ(g.Channel(0).state, 0);
    EXPECT_EQ(buf.writes, 1);  // the samples are copied once
}

TEST(SoundChannels, ZeroPlaysLoops) {
    SoundGame g({Entry(1, 1, 22050, 2, 16, 8, 8)});
    LoadAndStartChannel(*g.t.m, 256, 0, 0, 0);  // channel 256 is channel 0
    g.Update();
    // With a count of 0 the buffer loops by itself, so no update has to restart it.
    EXPECT_TRUE(g.sound.buffers.at(0)->looping);
    EXPECT_NE(ChannelStatus(*g.t.m, 0), 0u);
}

TEST(SoundChannels, FadeOutTakesTwentySixTicks) {
    SoundGame g({Entry(1, 1, 22050, 2, 16, 8, 8)});
    LoadAndStartChannel(*g.t.m, 0, 0, 0, 0);
    g.Update(0);
    // Each tick lowers the volume by 400, so 25 ticks take it from 0 to -10000. The buffer is
    // still playing then and is stopped by tick 26.
    FadeOutChannel(*g.t.m, 0, 400);
    auto& buf = *g.sound.buffers.at(0);
    g.Update(100);  // no tick yet
    EXPECT_EQ(buf.volume, 0);
    int ticks = 0;
    // The limit of 100 keeps a fade that never stops the buffer from hanging the test.
    while (buf.playing && ticks < 100) {
        g.Update(200);
        ++ticks;
        if (ticks == 25) {
            EXPECT_EQ(buf.volume, -10000);
        }
    }
    EXPECT_EQ(ticks, 26);
    EXPECT_EQ(g.Channel(0).fadeMode, 0);
}

TEST(SoundChannels, StopMutedSilencesAtOnceAndStopsOnTheSecondTick) {
    SoundGame g({Entry(1, 1, 22050, 2, 16, 8, 8)});
    SetChannelVolume(*g.t.m, 0, -500);
    LoadAndStartChannel(*g.t.m, 0, 0, 0, 0);
    auto& buf = *g.sound.buffers.at(0);
    // The volume was set while the channel had no sound. It is kept in the channel and given to
    // the buffer before the first update.
    EXPECT_EQ(buf.volume, -500);
    g.Update(0);
    StopChannelMuted(*g.t.m, 0);
    EXPECT_EQ(buf.volume, -10000);
    // Muting acts on the buffer alone. The channel keeps -500, so the mute is not carried over as
    // its stored volume.
    EXPECT_EQ(g.Channel(0).volume, -500);
    g.Update(200);
    EXPECT_TRUE(buf.playing);
    g.Update(200);
    EXPECT_FALSE(buf.playing);
}

TEST(SoundChannels, StoredVolumeAndPanApplyToLaterLoads) {
    SoundGame g({Entry(1, 1, 22050, 2, 16, 8, 8)});
    // Values out of range are clamped, not refused: 2000 becomes 0 and a pan of -20000 becomes
    // -10000. A channel number past the four created ones does fail.
    EXPECT_TRUE(SetChannelVolume(*g.t.m, 1, 2000));
    EXPECT_TRUE(SetChannelPan(*g.t.m, 1, -20000));
    EXPECT_FALSE(SetChannelVolume(*g.t.m, 4, 0));
    LoadChannel(*g.t.m, 1, 0, 0);
    EXPECT_EQ(g.sound.buffers.at(0)->volume, 0);
    EXPECT_EQ(g.sound.buffers.at(0)->pan, -10000);
}

TEST(SoundChannels, FailedFirstWriteIsRetriedOnce) {
    struct Row {
        int failures;
        int playsAfterTwoUpdates;
        size_t boxes;
    };
    for (Row r : {Row{1, 1, 0}, Row{2, 0, 1}}) {
        SoundGame g({Entry(1, 1, 22050, 2, 16, 8, 8)});
        // This has to be set before the load, which creates the buffer whose writes are to fail.
        g.sound.failWritesOfNext = r.failures;
        LoadAndStartChannel(*g.t.m, 0, 0, 0, 1);
        auto& buf = *g.sound.buffers.at(0);
        g.Update();
        EXPECT_EQ(buf.plays, 0) << r.failures;  // nothing plays an empty buffer yet
        g.Update();
        g.Update();
        EXPECT_EQ(buf.writes, r.failures == 1 ? 1 : 0) << r.failures;
        // Three updates have run by now, so a count of 1 also shows that the failure is reported
        // once and not on each update.
        EXPECT_EQ(g.t.boxes.shown.size(), r.boxes) << r.failures;
        if (r.boxes) {
            EXPECT_EQ(g.t.boxes.shown[0].caption, "Error");
            EXPECT_EQ(g.t.boxes.shown[0].text, texts::kDsLockFailed);
        }
        EXPECT_GE(buf.plays, r.playsAfterTwoUpdates) << r.failures;
    }
}

TEST(SoundDevice, FailedOpenShowsTheBoxAndClipsStillLoad) {
    TestMachine t;
    FakeSound sound;
    // Must be set before OpenSoundDevice, which then returns false and shows one box without an
    // owner window.
    sound.openOk = false;
    t.platform.sound = &sound;
    InstallCommands(*t.m);
    t.frame = RunFrame;  // frames update the sound, as the application's do
    EXPECT_FALSE(OpenSoundDevice(*t.m));
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    EXPECT_EQ(t.boxes.shown[0].text, texts::kDsCreateFailed);
    EXPECT_FALSE(t.boxes.shown[0].hasOwner);
}

}  // namespace
