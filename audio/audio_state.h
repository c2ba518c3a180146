#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/cd_audio.h"
#include "audio/mixer_volume.h"
#include "audio/sound_clip.h"
#include "vm/archive.h"
#include "vm/machine.h"

// One sound channel: the clip a script loaded into it and how it plays.
struct SoundChannel {
    std::unique_ptr<SoundClip> clip;  // null = empty channel
    uint16_t plays = 0;               // plays left, the current one included; 0 = loop
    uint8_t state = 0;                // 0 idle, 1 start pending, 2 started
    int32_t fadeMode = 0;             // 0 none, 1 fading out, 2 stopping after a countdown
    uint16_t fadeValue = 0;           // mode 1: step per tick; mode 2: ticks left
    int32_t volume = kChannelValueUnset;
    int32_t pan = kChannelValueUnset;
    // Which entry is loaded, for the event log.
    uint8_t slot = 0;
    uint16_t entry = 0;
};

// The process-wide tables of this subsystem, held by Machine::audio.
struct AudioState {
    bool deviceOpen = false;  // OpenSoundDevice succeeded
    bool tablesCreated = false;
    std::vector<Archive> soundArchives;
    std::vector<SoundChannel> channels;
    uint32_t fadeDeadline = 0;  // shared by every channel
    std::unique_ptr<CdAudio> cd;
    MixerVolume mixer;
};

// The machine's AudioState, which the engine that owns the machine built with it.
inline AudioState& Audio(Machine& m) {
    return *m.audio;
}
