#pragma once
#include <cstdint>
#include <string>

#include "platform/codec/wav_writer.h"
#include "platform/shared/cd_tracks.h"
#include "platform/shared/mixer_lines.h"
#include "platform/shared/sound_mixer.h"

// The headless sound: the mixer rendered synchronously on the virtual clock,
// optionally captured to a WAV file (--audio-out), byte-identical on every run.
class HeadlessAudio {
public:
    HeadlessAudio(const std::string& cdDir, const std::string& gameDir);
    ~HeadlessAudio();

    // False when the capture file cannot be created.
    bool OpenCapture(const std::string& path);
    // Once per frame: mixes everything up to this virtual time, then posts the
    // completion notices of tracks that ended in it.
    void RenderUntil(uint32_t virtualMsSinceStart);
    bool CloseCapture();
    // A run resumed from a snapshot mixes one frame ahead: the snapshot was
    // taken after its frame's sound had been set up but before it was heard.
    void SetRenderLead(uint32_t ms) { leadMs_ = ms; }

    SoundMixer mixer;
    MixerLines lines;
    CdTracks cd;

private:
    WavWriter wav_;
    uint64_t framesDone_ = 0;
    uint32_t leadMs_ = 0;
};
