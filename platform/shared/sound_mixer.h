#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sound_device.h"

// A source of frames already at the output format (the CD tracks).
class MixerStream {
public:
    virtual ~MixerStream() = default;
    // Writes up to `frames` stereo frames to `out` and returns how many it wrote;
    // the rest of the period is silence. `firstFrame` is the output frame number
    // of out[0], so a source can tell exactly where it ended.
    virtual size_t Pull(int16_t* out, size_t frames, uint64_t firstFrame) = 0;
};

// The engine's DirectSound: static buffers mixed in software into 44100 Hz
// 16-bit stereo. Both backends use it: the desktop calls Render from its audio
// callback, the headless backend on the virtual clock. Every call takes one
// short lock, so the engine thread and an audio thread can share it.
class SoundMixer final : public SoundDevice {
public:
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr size_t kAdvanceChunk = 4096;

    SoundMixer();
    ~SoundMixer() override;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    bool Open() override;
    void Close() override;
    bool IsOpen() const;
    // Formats it cannot mix (not PCM, not 8 or 16 bits, not mono or stereo, a
    // rate outside 100..200000 Hz, an empty buffer) give null.
    std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t bytes) override;

    // The CD stream; null removes it. The stream must outlive its registration.
    void SetStream(MixerStream* stream);
    // Amplitude factors 0..1 from the mixer lines: clips get `clips`, the CD `cd`.
    void SetLineGains(double clips, double cd);
    // The player's volume over the finished mix: each output sample (after the
    // mix is clipped to 16 bits) times `amplitude`, rounded to the nearest.
    void SetPlayerGain(double amplitude) override;

    // Mixes `frames` stereo frames (interleaved left, right) into `out`.
    void Render(int16_t* out, size_t frames);
    // What Render would do to every clip and the CD over `frames` frames,
    // without mixing them: for a run whose sound nobody hears or captures.
    void Advance(uint64_t frames);
    uint64_t FramesRendered() const;

    // The backend's device behind Open and Close (the SDL audio device); unset = none needed.
    std::function<bool()> openDevice;
    std::function<void()> closeDevice;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

// The DirectSound laws: hundredths of a decibel to an amplitude; -10000 is silence.
double AmplitudeOf(int32_t hundredthsDb);
// Left and right factors of a pan: the far side is attenuated by |pan|.
void PanFactors(int32_t pan, double& left, double& right);
