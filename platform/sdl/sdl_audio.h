#pragma once
#include <cstdint>
#include <string>

#include "platform/diagnostics.h"
#include "platform/shared/cd_tracks.h"
#include "platform/shared/mixer_lines.h"
#include "platform/shared/sound_mixer.h"

// The desktop sound: the software mixer fed to an SDL audio device from its
// callback (one short lock per period), CD tracks decoded on a worker thread.
class SdlAudio {
public:
    static constexpr int kPeriodFrames = 1024;

    SdlAudio(const std::string& cdDir, const std::string& gameDir);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // On the engine thread, between frames: completion notices of ended tracks.
    void DeliverNotices() { cd.DeliverNotices(); }
    // While a debugger holds the game the device plays nothing and the mix waits.
    void Pause(bool paused);

    SoundMixer mixer;
    MixerLines lines;
    CdTracks cd;
    // Where the device's fact (driver, rate) and its failure line go.
    Diagnostics* diagnostics = &Diagnostics::Silent();

private:
    bool OpenDevice();
    bool OpenOutput();
    void CloseDevice();
    uint32_t device_ = 0;
    std::string deviceName_;
};
