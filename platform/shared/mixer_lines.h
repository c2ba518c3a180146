#pragma once
#include <array>
#include <cstdint>

#include "platform/mixer.h"

class SoundMixer;

// The master, wave and CD lines of the engine's own output. The system's mixer
// is never touched: the lines only scale what the SoundMixer produces.
class MixerLines final : public Mixer {
public:
    // `output` may be null (the lines then only keep their values).
    explicit MixerLines(SoundMixer* output);
    bool Open(int device) override;
    bool HasLine(MixerLine line) override;
    bool GetVolume(MixerLine line, uint32_t& volume) override;
    bool SetVolume(MixerLine line, uint32_t volume) override;
    bool GetMute(MixerLine line, bool& mute) override;
    bool SetMute(MixerLine line, bool mute) override;

    // The backend's starting values (its saved settings), before the game runs.
    void SetInitial(MixerLine line, uint32_t volume, bool mute);
    // (v / 65535)^2, or 0 when muted.
    double LineGain(MixerLine line) const;

private:
    void Apply();
    SoundMixer* output_;
    std::array<uint32_t, 3> volume_{65535, 65535, 65535};
    std::array<bool, 3> mute_{};
};
