// The player's volume over the finished mix (SoundMixer::SetPlayerGain): each
// output sample of the full-volume mix, clipped to 16 bits first, times the
// gain and rounded; the game's own buffer volumes and mixer lines unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/shared/mixer_lines.h"
#include "platform/shared/sound_mixer.h"

namespace {

PcmFormat Mono16() {
    PcmFormat f;
    f.samplesPerSec = 44100;
    f.blockAlign = 2;
    f.avgBytesPerSec = 88200;
    return f;
}

// Two buffers playing the same samples: together they clip where one alone
// is over half the range.
std::vector<int16_t> Mix(double gain, const std::vector<int16_t>& samples, int32_t& volumeSeen) {
    SoundMixer mixer;
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(uint16_t(s)));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    auto a = mixer.CreateBuffer(Mono16(), uint32_t(bytes.size()));
    auto b = mixer.CreateBuffer(Mono16(), uint32_t(bytes.size()));
    EXPECT_TRUE(a && b);
    if (!a || !b) return {};
    a->Write(bytes);
    b->Write(bytes);
    a->SetVolume(-600);
    mixer.SetPlayerGain(gain);
    a->Play(false);
    b->Play(false);
    volumeSeen = a->Volume();
    std::vector<int16_t> out(samples.size() * 2);
    mixer.Render(out.data(), samples.size());
    return out;
}

TEST(SoundMixerPlayerGain, ScalesTheClippedMixSampleBySample) {
    const std::vector<int16_t> samples = {0,     1,      -1,    1000,   -1000, 12345, -12345,
                                          20000, -20000, 32767, -32768, 7,     -7};
    int32_t volume = 0;
    const std::vector<int16_t> full = Mix(1.0, samples, volume);
    ASSERT_EQ(full.size(), samples.size() * 2);
    EXPECT_EQ(volume, -600);
    // The loud samples clip at full volume: what the player hears scaled is
    // the clipped sound, not the sum before it.
    EXPECT_EQ(full[2 * 9], 32767);
    EXPECT_EQ(full[2 * 10], -32768);
    for (double gain : {0.81, 0.25, 0.01, 0.0}) {
        const std::vector<int16_t> got = Mix(gain, samples, volume);
        ASSERT_EQ(got.size(), full.size()) << gain;
        EXPECT_EQ(volume, -600) << "the game's buffer volume changed";
        for (size_t i = 0; i < full.size(); ++i)
            EXPECT_EQ(got[i], int16_t(std::lround(double(full[i]) * gain)))
                << "sample " << i << " at " << gain;
    }
    // Out of range: no louder than the mix itself, never below silence.
    EXPECT_EQ(Mix(3.0, samples, volume), full);
    const std::vector<int16_t> none = Mix(-1.0, samples, volume);
    EXPECT_EQ(none, std::vector<int16_t>(full.size(), 0));
}

// The mixer lines (the game's) and the player's gain are separate: a line the
// game set stays what it set, and the output has both.
TEST(SoundMixerPlayerGain, TheGamesMixerLinesStayTheGames) {
    SoundMixer mixer;
    MixerLines lines(&mixer);
    ASSERT_TRUE(lines.SetVolume(MixerLine::Master, 32768));
    mixer.SetPlayerGain(0.25);
    uint32_t volume = 0;
    ASSERT_TRUE(lines.GetVolume(MixerLine::Master, volume));
    EXPECT_EQ(volume, 32768u);
}

}  // namespace
