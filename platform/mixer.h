#pragma once
#include <cstdint>

// The waveform mixer's three lines, applied to the engine's own output only.
enum class MixerLine { Master, Wave, Cd };

class Mixer {
public:
    virtual ~Mixer() = default;
    virtual bool Open(int device) = 0;
    virtual bool HasLine(MixerLine line) = 0;
    virtual bool GetVolume(MixerLine line, uint32_t& volume) = 0;  // 0-65535
    virtual bool SetVolume(MixerLine line, uint32_t volume) = 0;
    virtual bool GetMute(MixerLine line, bool& mute) = 0;
    virtual bool SetMute(MixerLine line, bool mute) = 0;
};
