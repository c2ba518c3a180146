#include "audio/mixer_volume.h"

#include <algorithm>
#include <optional>

#include "audio/audio_state.h"
#include "platform/mixer.h"

namespace {

// Line 2 (the synthesizer) has no counterpart in the engine's own output.
std::optional<MixerLine> LineOf(int line) {
    switch (line) {
        case 0:
            return MixerLine::Master;
        case 1:
            return MixerLine::Wave;
        case 3:
            return MixerLine::Cd;
        default:
            return std::nullopt;
    }
}

MixerVolume* StateOf(Machine& m) {
    return &Audio(m).mixer;
}

}  // namespace

bool SetupMixer(Machine& m, uint32_t deviceIndex) {
    MixerVolume* s = StateOf(m);
    if (s == nullptr) return false;
    *s = MixerVolume{};
    s->deviceIndex = deviceIndex;
    Mixer* mixer = m.platform.mixer;
    if (!mixer->Open(int(deviceIndex))) return false;
    // Sources count only below a speakers destination that has a volume control.
    uint32_t v = 0;
    if (mixer->HasLine(MixerLine::Master) && mixer->GetVolume(MixerLine::Master, v)) {
        for (int line = 0; line < kMixerLineCount; ++line) {
            std::optional<MixerLine> which = LineOf(line);
            if (!which || !mixer->HasLine(*which) || !mixer->GetVolume(*which, v)) continue;
            s->hasLine[size_t(line)] = true;
            s->volume[size_t(line)] = std::min<uint32_t>(v, 65535);
            bool muted = false;
            if (mixer->GetMute(*which, muted)) {
                s->hasMute[size_t(line)] = true;
                s->mute[size_t(line)] = muted ? 1 : 0;
            }
        }
    }
    s->savedVolume = s->volume;
    s->savedMute = s->mute;
    s->ready = true;
    return true;
}

// Puts back what the game found: the volumes, and the mute switches too, so a
// game that muted a line does not leave it muted after it ends.
void RestoreMixer(Machine& m) {
    MixerVolume* s = StateOf(m);
    if (s == nullptr || !s->ready) return;
    for (int line = 0; line < kMixerLineCount; ++line) {
        if (s->hasLine[size_t(line)]) SetLineVolume(m, line, int32_t(s->savedVolume[size_t(line)]));
        if (s->hasMute[size_t(line)]) SetLineMute(m, line, s->savedMute[size_t(line)] != 0);
    }
}

bool SetLineVolume(Machine& m, int line, int32_t value) {
    MixerVolume* s = StateOf(m);
    if (s == nullptr || !s->ready || line < 0 || line >= kMixerLineCount) return false;
    std::optional<MixerLine> which = LineOf(line);
    if (!which || !s->hasLine[size_t(line)]) return false;
    uint32_t v = uint32_t(std::clamp(value, 0, 65535));
    s->volume[size_t(line)] = v;
    return m.platform.mixer->SetVolume(*which, v);
}

// A line found without a mute switch is left alone: setting "its" switch would
// reach no control, or the wrong one.
bool SetLineMute(Machine& m, int line, bool on) {
    MixerVolume* s = StateOf(m);
    if (s == nullptr || !s->ready || line < 0 || line >= kMixerLineCount) return false;
    std::optional<MixerLine> which = LineOf(line);
    if (!which || !s->hasMute[size_t(line)]) return false;
    s->mute[size_t(line)] = on ? 1 : 0;
    return m.platform.mixer->SetMute(*which, on);
}

uint32_t LineVolume(Machine& m, int line) {
    MixerVolume* s = StateOf(m);
    if (s == nullptr || !s->ready || line < 0 || line >= kMixerLineCount) return 0;
    return s->volume[size_t(line)];
}

uint32_t LineMute(Machine& m, int line) {
    MixerVolume* s = StateOf(m);
    if (s == nullptr || !s->ready || line < 0 || line >= kMixerLineCount) return 0;
    return s->mute[size_t(line)];
}
