// The sound-entry parser and the clip it builds, up to the mixer reading its
// samples, on the software mixer both backends share.
#include <cstddef>
#include <cstdint>

#include "audio/sound_clip.h"
#include "fuzz/fuzz_support.h"
#include "platform/replay/virtual_clock.h"
#include "platform/shared/sound_mixer.h"
#include "vm/machine.h"

namespace {

// The platform points at its sibling members, so the rig must stay where it was built; a copy
// would still point into the first one.
struct SoundRig {
    VirtualClock clock{1000000, 10, LocalTime{2000, 1, 1, 0, 0, 0, 6}};
    NullEventLog log;
    SoundMixer mixer;
    Platform platform;
    SoundRig() {
        platform.clock = &clock;
        platform.log = &log;
        platform.sound = &mixer;
        mixer.Open();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One rig serves all inputs, so the mixer is opened once and outlives the machine and clip
    // built below for each input.
    static SoundRig rig;
    std::span<const uint8_t> entry(data, size);
    SoundEntryHeader header;
    if (ParseSoundEntry(entry, header) == SoundEntryError::None) {
        // The sum is taken in 64 bits, so a data length near the 32-bit limit cannot wrap and
        // pass.
        fuzz::Check(size >= kSoundHeaderSize + uint64_t(header.dataLength),
                    "the samples lie inside the entry");
        fuzz::Check(header.format.formatTag == 1, "only PCM is accepted");
    }
    Machine m(rig.platform);
    SoundClip clip(m);
    clip.bytes.assign(data, data + size);
    if (!clip.AfterLoad()) return 0;
    std::span<const uint8_t> samples = clip.Samples();
    fuzz::Check(samples.size() == clip.header.dataLength, "the clip's samples are its data length");
    if (clip.buffer) {
        clip.FillClip(samples, true);
        clip.PlayClip(false);
        int16_t out[2 * 256];
        rig.mixer.Render(out, 256);
        // Playback ends here because the clip is local while the mixer lives on.
        clip.StopClip();
    }
    return 0;
}
