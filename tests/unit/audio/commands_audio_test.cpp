/*
 * Tests the sound commands and the mixer volumes behind them. A short script sets a value by
 * opcode, the machine hands it to a mixer line or a sound channel, and the test reads it back from
 * a global or from the machine's state. Other tests call the line functions directly on a mixer
 * that lacks a control. The commands, the channels and the mixer are set up before a script runs,
 * and RestoreMixer puts the lines back as they were found.
 */
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "audio/audio_state.h"
#include "engine/command_dispatch.h"
#include "engine/frame.h"
#include "platform/shared/mixer_lines.h"
#include "tests/support/test_machine.h"
#include "tests/unit/audio/audio_fakes.h"

namespace {

// A mixer whose lines may lack a control.
class PartialMixer final : public Mixer {
public:
    bool hasMaster = true, waveHasMute = true;
    uint32_t volume[3] = {40000, 30000, 20000};
    bool mute[3] = {false, false, true};
    // Only device 0 opens, the one AudioScript passes to SetupMixer.
    bool Open(int device) override { return device == 0; }
    bool HasLine(MixerLine l) override { return l != MixerLine::Master || hasMaster; }
    bool GetVolume(MixerLine l, uint32_t& v) override {
        if (!HasLine(l)) return false;
        v = volume[int(l)];
        return true;
    }
    bool SetVolume(MixerLine l, uint32_t v) override {
        // Stored without asking HasLine, so a write to a line that should have been left alone
        // shows up in the array.
        volume[int(l)] = v;
        return true;
    }
    bool GetMute(MixerLine l, bool& m) override {
        // Only reading fails. SetMute still stores, which lets a test see whether the engine tried
        // to mute a line without the control.
        if (l == MixerLine::Wave && !waveHasMute) return false;
        m = mute[int(l)];
        return true;
    }
    bool SetMute(MixerLine l, bool m) override {
        mute[int(l)] = m;
        return true;
    }
};

struct AudioScript {
    TestMachine t;
    explicit AudioScript(Mixer* mixer) {
        // No mixer device: the backend leaves the null mixer in place.
        if (mixer) t.platform.mixer = mixer;
        InstallCommands(*t.m);
        t.frame = RunFrame;  // frames update the sound, as the application's do
        CreateSoundChannels(*t.m, 4, 4);
        // Comes after the platform's mixer is chosen. A test that wants a control missing must
        // therefore set the flags of PartialMixer before it builds an AudioScript.
        SetupMixer(*t.m, 0);
    }
    int32_t Run(Script s) {
        // The script is passed by value, so the end is added to a copy. Scripts leave their result
        // in global 0, which is returned.
        s.Op(0x0001);  // end task
        t.Load(s);
        t.Run(20);
        return t.m->globals[0];
    }
};

TEST(AudioCommands, MixerVolumesReadBackAsWritten) {
    struct Row {
        uint16_t set, get;
        int32_t value, expect;
    };
    // The reading opcode is the setting one plus 8, and the last digit picks the line. Volumes are
    // held to 0 to 32767: 40000 reads back as 32767 and -5 as 0.
    const Row rows[] = {
        {0x08B1, 0x08B9, 40000, 32767},
        {0x08B0, 0x08B8, 1000, 1000},
        {0x08B3, 0x08BB, -5, 0},
        {0x08B3, 0x08BB, 32767, 32767},
    };
    for (const Row& r : rows) {
        MixerLines lines(nullptr);
        AudioScript a(&lines);
        Script s;
        s.Op(r.set).Word(r.value).Op(r.get).Word(GlobalOperand(0));
        EXPECT_EQ(a.Run(s), r.expect) << std::hex << r.set << " " << std::dec << r.value;
    }
}

TEST(AudioCommands, MuteStoresOneOrZero) {
    MixerLines lines(nullptr);
    AudioScript a(&lines);
    Script s;
    // Any operand but 0 would do; 5 shows that the value itself is not kept.
    s.Op(0x08C3).Word(5).Op(0x08CB).Word(GlobalOperand(0));
    EXPECT_EQ(a.Run(s), 1);
    bool muted = false;
    lines.GetMute(MixerLine::Cd, muted);
    EXPECT_TRUE(muted);
}

TEST(MixerVolume, RestorePutsBackVolumesAndMutes) {
    PartialMixer mixer;
    AudioScript a(&mixer);
    EXPECT_EQ(LineVolume(*a.t.m, 3), 20000u);
    SetLineVolume(*a.t.m, 0, 5);
    SetLineMute(*a.t.m, 0, true);
    SetLineMute(*a.t.m, 3, false);
    EXPECT_EQ(mixer.volume[0], 5u);
    RestoreMixer(*a.t.m);
    EXPECT_EQ(mixer.volume[0], 40000u);
    EXPECT_FALSE(mixer.mute[0]);
    // This line was muted at the start and unmuted above, so restoring has to set a mute as well
    // as clear one.
    EXPECT_TRUE(mixer.mute[2]);
}

TEST(MixerVolume, LinesNotFoundAreNeverSet) {
    PartialMixer mixer;
    mixer.waveHasMute = false;
    AudioScript a(&mixer);
    EXPECT_FALSE(SetLineMute(*a.t.m, 1, true));
    EXPECT_FALSE(mixer.mute[1]);
    // A control that was not found reads as 0 instead of failing.
    EXPECT_EQ(LineMute(*a.t.m, 1), 0u);
    EXPECT_FALSE(SetLineVolume(*a.t.m, 2, 100));  // the synthesizer is no line here

    PartialMixer noSpeakers;
    noSpeakers.hasMaster = false;
    AudioScript b(&noSpeakers);
    // Sources are found only below a speakers line.
    EXPECT_FALSE(SetLineVolume(*b.t.m, 1, 100));
    // The wave line itself is there, yet without a master line it is not found and keeps its
    // volume.
    EXPECT_EQ(noSpeakers.volume[1], 30000u);
}

TEST(MixerVolume, NoMixerDevice) {
    AudioScript a(nullptr);
    EXPECT_EQ(LineVolume(*a.t.m, 0), 0u);
    EXPECT_FALSE(SetLineVolume(*a.t.m, 0, 1000));
    Script s;
    s.Op(0x08B0).Word(1000).Op(0x08B8).Word(GlobalOperand(0));
    EXPECT_EQ(a.Run(s), 0);
}

TEST(AudioCommands, SoundVolumeScale) {
    struct Row {
        int32_t script, channel;
    };
    // The channel's volume is the script's value less 10000. It is not capped at 0: 12000 gives
    // 2000.
    for (Row r : {Row{10000, 0}, Row{0, -10000}, Row{12000, 2000}}) {
        AudioScript a(nullptr);
        Script s;
        s.Op(0x0814).Word(1).Word(r.script);
        a.Run(s);
        EXPECT_EQ(a.t.m->audio->channels[1].volume, r.channel) << r.script;
    }
}

TEST(AudioCommands, StopCdAudioHasNoOperands) {
    AudioScript a(nullptr);
    Script s;
    // If 0x0821 took an operand, it would swallow the opcode after it and the script would be read
    // out of step, so the assignment of 4 to global 1 would not run.
    s.Op(0x0821).Op(0x0826).Word(GlobalOperand(0)).Op(0x0100).Word(GlobalOperand(1)).Word(4);
    a.Run(s);
    EXPECT_EQ(a.t.m->globals[1], 4);  // the assignment after it ran
}

TEST(AudioCommands, UnknownOpcodeIsACommandError) {
    TestMachine t;
    InstallCommands(*t.m);
    t.frame = RunFrame;  // frames update the sound, as the application's do
    // The dispatcher is called directly, without a script: the refusal is its return value.
    EXPECT_EQ(DispatchAudio(*t.m, 0x12), kCommandError);
}

}  // namespace
