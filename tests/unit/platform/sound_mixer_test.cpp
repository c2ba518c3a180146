/*
 * Plays short clips through a SoundMixer and compares the rendered 16-bit stereo samples with
 * values worked out by hand. A clip is created by the mixer, filled, started with Play and then
 * moves forward with each Render, which sums the playing clips. Most clips use 44100 Hz, the
 * output rate, so one source frame gives one output frame. MixerLines puts further gains on top,
 * and Advance must move clips just as Render does, without producing samples.
 */
#include "platform/shared/sound_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/shared/mixer_lines.h"
#include "platform/win32_ids.h"

namespace {

// The sizes follow from the three arguments: 16 bits and 2 channels give blocks of 4 bytes. The
// format tag keeps its default, which the mixer accepts.
PcmFormat Format(uint16_t bits, uint16_t channels, uint32_t rate) {
    PcmFormat f;
    f.bitsPerSample = bits;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(bits / 8 * channels);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// Low byte first, as PCM is stored: -300 is 0xFED4 and becomes D4 FE.
std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> samples) {
    std::vector<uint8_t> b;
    for (int16_t s : samples) {
        b.push_back(uint8_t(uint16_t(s)));
        b.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return b;
}

// Passes on the null of a refused format, so callers that expect success have to check it. Tests
// declare the mixer before the buffer, so the buffer is destroyed first.
std::unique_ptr<SoundBuffer> Buffer(SoundMixer& mixer, const PcmFormat& f,
                                    const std::vector<uint8_t>& bytes) {
    auto b = mixer.CreateBuffer(f, uint32_t(bytes.size()));
    if (b) b->Write(bytes);
    return b;
}

// Two samples per frame, left then right.
std::vector<int16_t> Render(SoundMixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer.Render(out.data(), frames);
    return out;
}

// Volume and pan are in hundredths of a decibel, so -2000 is -20 dB, a factor of 0.1. Pan weakens
// only the side it moves away from: a positive one lowers the left, a negative one the right. Both
// multiply, so volume -2000 with pan 2000 leaves 0.1 * 0.1 = 0.01 on the left and 0.1 on the
// right. At -10000 the result is silence.
TEST(SoundMixer, GainAndPanLaw) {
    struct Row {
        int32_t volume, pan;
        double left, right;
    };
    const Row rows[] = {
        {0, 0, 1.0, 1.0},     {-2000, 0, 0.1, 0.1}, {-10000, 0, 0.0, 0.0}, {0, -10000, 1.0, 0.0},
        {0, 10000, 0.0, 1.0}, {0, -2000, 1.0, 0.1}, {0, 2000, 0.1, 1.0},   {-2000, 2000, 0.01, 0.1},
    };
    for (const Row& r : rows) {
        SoundMixer mixer;
        auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({20000, 20000}));
        ASSERT_TRUE(b);
        b->SetVolume(r.volume);
        b->SetPan(r.pan);
        EXPECT_EQ(b->Volume(), r.volume);
        EXPECT_EQ(b->Pan(), r.pan);
        b->Play(false);
        std::vector<int16_t> out = Render(mixer, 1);
        std::string row = "volume " + std::to_string(r.volume) + " pan " + std::to_string(r.pan);
        EXPECT_NEAR(out[0], 20000 * r.left, 1.0) << row;
        EXPECT_NEAR(out[1], 20000 * r.right, 1.0) << row;
        // Silence and full volume must be exact; the tolerance of 1 above is only for gains that
        // need rounding.
        if (r.left == 0.0 || r.left == 1.0) {
            EXPECT_EQ(out[0], int16_t(20000 * r.left)) << row;
        }
        if (r.right == 0.0 || r.right == 1.0) {
            EXPECT_EQ(out[1], int16_t(20000 * r.right)) << row;
        }
    }
}

// The range is -10000 to 0 for the volume, and a pan below -10000 is raised to it. Reading back
// gives the limited value, while a value in range returns unchanged.
TEST(SoundMixer, VolumeAndPanAreClampedAndReadBack) {
    SoundMixer mixer;
    auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({1}));
    b->SetVolume(500);
    EXPECT_EQ(b->Volume(), 0);
    b->SetVolume(-20000);
    EXPECT_EQ(b->Volume(), -10000);
    b->SetPan(-20000);
    EXPECT_EQ(b->Pan(), -10000);
    b->SetVolume(-1234);
    EXPECT_EQ(b->Volume(), -1234);
}

TEST(SoundMixer, SampleFormatsAndRates) {
    struct Row {
        const char* name;
        PcmFormat format;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> expect;  // interleaved left, right
    };
    // 8-bit samples are unsigned with 128 as silence and are scaled by 256: 192 gives 64 * 256 =
    // 16384, and 0 gives -32768. Mono goes to both sides. At 11025 Hz one source frame spans four
    // output frames, so the way from 0 to 1024 is taken in steps of 256, after which the last
    // value holds.
    const Row rows[] = {
        {"8-bit mono", Format(8, 1, 44100), {128 + 64, 128 - 32}, {16384, 16384, -8192, -8192}},
        {"8-bit stereo", Format(8, 2, 44100), {255, 0}, {32512, -32768}},
        {"16-bit mono", Format(16, 1, 44100), Pcm16({-300, 700}), {-300, -300, 700, 700}},
        {"16-bit stereo",
         Format(16, 2, 44100),
         Pcm16({100, -200, 300, -400}),
         {100, -200, 300, -400}},
        // Half the output rate: every other output frame lies halfway between
        // two source frames; the last one holds.
        {"16-bit mono 22050",
         Format(16, 1, 22050),
         Pcm16({0, 1000}),
         {0, 0, 500, 500, 1000, 1000, 1000, 1000}},
        {"8-bit mono 11025",
         Format(8, 1, 11025),
         {128, 132},
         {0, 0, 256, 256, 512, 512, 768, 768, 1024, 1024}},
    };
    for (const Row& r : rows) {
        SoundMixer mixer;
        auto b = Buffer(mixer, r.format, r.bytes);
        ASSERT_TRUE(b) << r.name;
        b->Play(false);
        std::vector<int16_t> out = Render(mixer, r.expect.size() / 2);
        EXPECT_EQ(out, r.expect) << r.name;
    }
}

TEST(SoundMixer, RefusesFormatsItCannotMix) {
    struct Row {
        const char* name;
        PcmFormat format;
    };
    // Correct except for the tag, so the tag alone must cause the refusal.
    PcmFormat notPcm = Format(16, 1, 22050);
    notPcm.formatTag = 2;
    const Row rows[] = {
        {"not PCM", notPcm},
        {"24-bit", Format(24, 1, 22050)},
        {"3 channels", Format(16, 3, 22050)},
        {"99 Hz", Format(16, 1, 99)},
        {"200001 Hz", Format(16, 1, 200001)},
    };
    SoundMixer mixer;
    // 1200 bytes is a whole number of blocks in every refused format, so the size cannot be the
    // reason. The two formats accepted below mark the ends of the rate range, 100 and 200000 Hz.
    for (const Row& r : rows) EXPECT_FALSE(mixer.CreateBuffer(r.format, 1200)) << r.name;
    EXPECT_TRUE(mixer.CreateBuffer(Format(16, 1, 100), 4));
    EXPECT_TRUE(mixer.CreateBuffer(Format(16, 2, 200000), 4));
}

TEST(SoundMixer, StopKeepsPositionAndNaturalEndRewinds) {
    SoundMixer mixer;
    auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({1, 2, 3, 4, 5}));
    b->Play(false);
    EXPECT_EQ(b->Status(), win32::DSBSTATUS_PLAYING);
    EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t>{1, 1, 2, 2}));
    b->Stop();
    EXPECT_EQ(b->Status(), 0u);
    // A stopped clip adds silence and does not move on, so the next Play finds it where it was.
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{0, 0}));
    b->Play(false);
    // Resumes at the third frame, ends after the fifth, stays silent.
    EXPECT_EQ(Render(mixer, 4), (std::vector<int16_t>{3, 3, 4, 4, 5, 5, 0, 0}));
    EXPECT_EQ(b->Status(), 0u);
    // Reaching the end has set the position back to the start, unlike Stop, so this plays from the
    // first sample.
    b->Play(false);
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{1, 1}));
}

// The render that delivers the last frame must also clear the status. If only the next render
// noticed the end, a game polling the status would see the clip playing for too long.
TEST(SoundMixer, EndIsSeenRightAfterTheLastFrame) {
    SoundMixer mixer;
    auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({7, 8}));
    b->Play(false);
    Render(mixer, 2);
    EXPECT_EQ(b->Status(), 0u);
}

TEST(SoundMixer, LoopingWrapsAround) {
    SoundMixer mixer;
    auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({1, 2, 3}));
    b->Play(true);
    EXPECT_EQ(b->Status(), win32::DSBSTATUS_PLAYING | win32::DSBSTATUS_LOOPING);
    // Seven frames of a three-frame clip are two full rounds and one more frame, with no gap at
    // the seam.
    EXPECT_EQ(Render(mixer, 7), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 1, 1}));
    EXPECT_EQ(b->Status(), win32::DSBSTATUS_PLAYING | win32::DSBSTATUS_LOOPING);
}

TEST(SoundMixer, SumsAndClamps) {
    SoundMixer mixer;
    auto a = Buffer(mixer, Format(16, 1, 44100), Pcm16({30000, -30000, 100}));
    auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({30000, -30000, 50}));
    a->Play(false);
    b->Play(false);
    // 30000 + 30000 exceeds 16 bits and is held at 32767 instead of wrapping to a negative value;
    // the negative sum is held at -32768. Only 100 + 50 passes unchanged.
    EXPECT_EQ(Render(mixer, 3), (std::vector<int16_t>{32767, 32767, -32768, -32768, 150, 150}));
}

TEST(SoundMixer, DestroyedBufferLeavesTheMix) {
    SoundMixer mixer;
    auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({9, 9}));
    b->Play(true);
    // The clip is still looping here, so the mixer has to forget it on destruction, or the next
    // render would use a freed buffer.
    b.reset();
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{0, 0}));
}

TEST(MixerLines, GainsScaleClipsAndCd) {
    SoundMixer mixer;
    MixerLines lines(&mixer);
    uint32_t v = 0;
    // Starts as the opposite of the expected answer, so the check fails if GetMute does not write
    // it.
    bool mute = true;
    ASSERT_TRUE(lines.GetVolume(MixerLine::Master, v));
    EXPECT_EQ(v, 65535u);
    ASSERT_TRUE(lines.GetMute(MixerLine::Wave, mute));
    EXPECT_FALSE(mute);
    // One sample for each of the three renders below; the muted render uses one up as well.
    auto b = Buffer(mixer, Format(16, 1, 44100), Pcm16({20000, 20000, 20000}));
    b->Play(false);
    lines.SetVolume(MixerLine::Wave, 32768);  // (1/2)^2 of the amplitude, near enough
    double g = (32768.0 / 65535.0) * (32768.0 / 65535.0);
    EXPECT_NEAR(Render(mixer, 1)[0], 20000 * g, 1.0);
    // Back to full, so that the silence below comes from the master mute alone.
    lines.SetVolume(MixerLine::Wave, 65535);
    lines.SetMute(MixerLine::Master, true);
    EXPECT_EQ(Render(mixer, 1)[0], 0);
    lines.SetMute(MixerLine::Master, false);
    lines.SetMute(MixerLine::Cd, true);  // the CD line leaves clips alone
    EXPECT_EQ(Render(mixer, 1)[0], 20000);
}

}  // namespace

// A run nobody listens to advances the mixer instead of rendering it; every
// clip must then be exactly where rendering would have left it: same status,
// same samples from there on.
TEST(SoundMixer, AdvanceLeavesEveryClipWhereRenderWould) {
    // The start is counted in source frames, the length to play in output frames.
    struct Row {
        uint32_t rate;
        uint16_t bits, channels;
        size_t sourceFrames;
        bool loop;
        uint32_t startFrame;
        uint64_t frames;
    };
    // The rows vary rate, sample size, channels, start and looping, and stop before, at and far
    // after the end of a clip. At 200000 Hz each output frame moves about 4.5 source frames, so a
    // clip of one or two frames wraps several times per step. Fifty days are 190512000000 frames,
    // which no longer fit 32 bits.
    for (const Row& r : std::initializer_list<Row>{
             {44100, 16, 1, 3, false, 0, 2},
             {44100, 16, 1, 3, false, 0, 3},
             {44100, 16, 1, 3, false, 0, 100},
             {44100, 16, 1, 3, true, 0, 7},
             {44100, 16, 2, 5, true, 2, 12345},
             {22050, 8, 1, 7, true, 0, 999},
             {22050, 8, 2, 7, false, 3, 8},
             {11025, 16, 1, 1000, true, 10, 5000000},
             {200000, 16, 1, 2, true, 0, 17},  // more than a whole clip per output frame
             {200000, 16, 2, 1, true, 0, 4},
             {200000, 8, 1, 1, false, 0, 1},
             {48000, 16, 1, 4410, true, 7, 3000001},
             {48000, 16, 1, 4410, false, 0, 44100ull * 3600 * 24 * 50},  // fifty days
         }) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < r.sourceFrames * r.channels; ++i) {
            // Neighbouring samples differ widely, so a clip that is off by even one frame shows up
            // in the comparison.
            int16_t s = int16_t(i * 977 - 20000);
            if (r.bits == 8) {
                bytes.push_back(uint8_t(s >> 8));
            } else {
                bytes.push_back(uint8_t(uint16_t(s)));
                bytes.push_back(uint8_t(uint16_t(s) >> 8));
            }
        }
        const PcmFormat f = Format(r.bits, r.channels, r.rate);
        SoundMixer rendered, advanced;
        auto a = Buffer(rendered, f, bytes);
        auto b = Buffer(advanced, f, bytes);
        ASSERT_TRUE(a && b);
        const uint32_t frameBytes = r.bits / 8u * r.channels;
        // SetPosition takes bytes, so the frame number is multiplied by the size of a frame.
        a->SetPosition(r.startFrame * frameBytes);
        b->SetPosition(r.startFrame * frameBytes);
        a->Play(r.loop);
        b->Play(r.loop);
        // A one-shot is over long before fifty days: rendering past its end
        // changes nothing, so the render stops there.
        uint64_t renderFrames = r.frames;
        // The slowest one-shot here plays at 22050 Hz, two output frames per source frame, so ten
        // times the length plus 10 is well past its end.
        if (!r.loop) renderFrames = std::min<uint64_t>(renderFrames, r.sourceFrames * 10 + 10);
        for (uint64_t left = renderFrames; left > 0;) {
            // Rendering in pieces keeps the sample vector small even for millions of frames.
            size_t n = size_t(std::min<uint64_t>(left, 4096));
            Render(rendered, n);
            left -= n;
        }
        advanced.Advance(r.frames);
        const std::string row = std::to_string(r.rate) + "Hz " + std::to_string(r.frames);
        EXPECT_EQ(a->Status(), b->Status()) << row;
        // Equal samples from here on prove that the position agrees, including the fraction
        // between two source frames.
        EXPECT_EQ(Render(rendered, 64), Render(advanced, 64)) << row;
        EXPECT_EQ(advanced.FramesRendered(), r.frames + 64) << row;
        // A one-shot may have been rendered for fewer frames than were advanced, so the totals are
        // comparable only for loops.
        if (r.loop) {
            EXPECT_EQ(rendered.FramesRendered(), advanced.FramesRendered()) << row;
        }
    }
}
