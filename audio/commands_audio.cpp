/*
 * Turns the script's sound, CD and mixer commands into calls on the audio subsystem. Handlers take
 * their operands from the machine in script order, convert them to the ranges the subsystem uses,
 * and return how the script goes on: playing, stopping or fading a clip yields, the rest continue.
 * The mixer commands share four helpers and differ only in the line number they pass.
 */
#include <algorithm>
#include <cstdint>

#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "audio/audio_state.h"

namespace {

// Null before CreateCdAudio and after DestroyCdAudio, so callers test it.
CdAudio* Cd(Machine& m) {
    return Audio(m).cd.get();
}

// Scripts give mixer volumes as 0..32767; the line holds twice that.
int32_t ScaledVolume(int32_t v) {
    // 32767 becomes 65534 and anything above it 65535, which also keeps large values from
    // overflowing when doubled.
    return v > 32767 ? 65535 : v * 2;
}

CommandResult SetVolumeOf(Machine& m, int line) {
    SetLineVolume(m, line, ScaledVolume(m.NextValue()));
    return kContinue;
}

CommandResult GetVolumeOf(Machine& m, int line) {
    Operand result = m.NextOperand();
    // Halving returns to the script's scale: both 65534 and 65535 read back as 32767.
    if (!m.StoreNumber(result, int32_t(LineVolume(m, line) / 2)))
        return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

CommandResult SetMuteOf(Machine& m, int line) {
    SetLineMute(m, line, m.NextValue() != 0);
    return kContinue;
}

CommandResult GetMuteOf(Machine& m, int line) {
    Operand result = m.NextOperand();
    if (!m.StoreNumber(result, LineMute(m, line) != 0 ? 1 : 0))
        return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

}  // namespace

// 0x0810: loads the entry into the channel; it starts at the next frame.
CommandResult PlaySoundClip(Machine& m) {
    // One statement per operand fixes the reading order, which C++ would leave open among call
    // arguments.
    int32_t channel = m.NextValue();
    int32_t slot = m.NextValue();
    int32_t entry = m.NextValue();
    int32_t plays = m.NextValue();
    // The result is dropped, so the script yields and goes on even when the clip cannot be loaded.
    LoadAndStartChannel(m, uint32_t(channel), uint32_t(slot), uint16_t(entry), uint16_t(plays));
    return kYield;
}

// 0x0811: silent at once, stopped within two fade ticks.
CommandResult StopSoundClip(Machine& m) {
    StopChannelMuted(m, uint32_t(m.NextValue()));
    return kYield;
}

CommandResult SetSoundPan(Machine& m) {
    int32_t channel = m.NextValue();
    int32_t pan = m.NextValue();
    SetChannelPan(m, uint32_t(channel), pan);
    return kContinue;
}

// Scripts give 0..10000 (full); the channel holds the attenuation.
CommandResult SetSoundVolume(Machine& m) {
    int32_t channel = m.NextValue();
    int32_t volume = m.NextValue();
    // 10000 becomes 0, 7500 becomes -2500 and 0 becomes -10000. The subtraction is done in 64 bits
    // because a very negative operand would overflow 32.
    SetChannelVolume(m, uint32_t(channel),
                     int32_t(std::max<int64_t>(int64_t(volume) - 10000, INT32_MIN)));
    return kContinue;
}

CommandResult GetSoundPlaying(Machine& m) {
    int32_t channel = m.NextValue();
    Operand result = m.NextOperand();
    m.StoreNumber(result, ChannelStatus(m, uint32_t(channel)) != 0 ? 1 : 0);
    return kContinue;
}

CommandResult FadeOutSound(Machine& m) {
    FadeOutChannel(m, uint32_t(m.NextValue()), 400);
    return kYield;
}

CommandResult PlayCdTrack(Machine& m) {
    int32_t track = m.NextValue();
    int32_t repeat = m.NextValue();
    // A repeat of 2 plays the track twice and 0 repeats it until stopped, as
    // CdAudio::OnPlayFinished counts down. Both operands are consumed even without a CD object,
    // which keeps the script in step.
    if (CdAudio* cd = Cd(m)) cd->PlayTrack(uint8_t(track), uint16_t(repeat));
    return kContinue;
}

CommandResult StopCdAudio(Machine& m) {
    if (CdAudio* cd = Cd(m)) cd->StopTrack();
    return kContinue;
}

CommandResult GetCdPlaying(Machine& m) {
    Operand result = m.NextOperand();
    CdAudio* cd = Cd(m);
    m.StoreNumber(result, cd && cd->IsTrackPlaying() ? 1 : 0);
    return kContinue;
}

CommandResult SetMasterVolume(Machine& m) {
    return SetVolumeOf(m, 0);
}
CommandResult SetWaveVolume(Machine& m) {
    return SetVolumeOf(m, 1);
}
CommandResult SetCdVolume(Machine& m) {
    return SetVolumeOf(m, 3);
}
CommandResult GetMasterVolume(Machine& m) {
    return GetVolumeOf(m, 0);
}
CommandResult GetWaveVolume(Machine& m) {
    return GetVolumeOf(m, 1);
}
CommandResult GetCdVolume(Machine& m) {
    return GetVolumeOf(m, 3);
}
CommandResult SetMasterMute(Machine& m) {
    return SetMuteOf(m, 0);
}
CommandResult SetWaveMute(Machine& m) {
    return SetMuteOf(m, 1);
}
CommandResult SetCdMute(Machine& m) {
    return SetMuteOf(m, 3);
}
CommandResult GetMasterMute(Machine& m) {
    return GetMuteOf(m, 0);
}
CommandResult GetWaveMute(Machine& m) {
    return GetMuteOf(m, 1);
}
CommandResult GetCdMute(Machine& m) {
    return GetMuteOf(m, 3);
}
