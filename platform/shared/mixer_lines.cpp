/*
 * Stores a volume and a mute flag per line and turns them into two gains for the SoundMixer.
 * Setters store first, then call Apply, which recomputes both gains from the whole state.
 */
#include "platform/shared/mixer_lines.h"

#include <algorithm>

#include "platform/shared/sound_mixer.h"

MixerLines::MixerLines(SoundMixer* output) : output_(output) {
    Apply();
}

bool MixerLines::Open(int device) {
    return device == 0;
}

bool MixerLines::HasLine(MixerLine) {
    return true;
}

bool MixerLines::GetVolume(MixerLine line, uint32_t& volume) {
    volume = volume_[size_t(line)];
    return true;
}

bool MixerLines::SetVolume(MixerLine line, uint32_t volume) {
    // The clamp keeps LineGain within 0 to 1.
    volume_[size_t(line)] = std::min<uint32_t>(volume, 65535);
    Apply();
    return true;
}

bool MixerLines::GetMute(MixerLine line, bool& mute) {
    mute = mute_[size_t(line)];
    return true;
}

bool MixerLines::SetMute(MixerLine line, bool mute) {
    mute_[size_t(line)] = mute;
    Apply();
    return true;
}

void MixerLines::SetInitial(MixerLine line, uint32_t volume, bool mute) {
    volume_[size_t(line)] = std::min<uint32_t>(volume, 65535);
    mute_[size_t(line)] = mute;
    Apply();
}

double MixerLines::LineGain(MixerLine line) const {
    // Muting leaves the stored volume alone, so unmuting brings the old level back.
    if (mute_[size_t(line)]) return 0.0;
    double v = double(volume_[size_t(line)]) / 65535.0;
    return v * v;
}

void MixerLines::Apply() {
    if (output_ == nullptr) return;
    double master = LineGain(MixerLine::Master);
    // Master scales both lines: master at 32768 (about 0.25) with wave at 65535 gives wave about
    // 0.25.
    output_->SetLineGains(master * LineGain(MixerLine::Wave), master * LineGain(MixerLine::Cd));
}
