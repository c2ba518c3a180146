#include "audio/audio.h"
#include "audio/audio_state.h"
#include "vm/engine_texts.h"

// The software device has one way to fail where the original had four; its box
// is the first of the original's.
bool OpenSoundDevice(Machine& m) {
    AudioState& a = Audio(m);
    if (a.deviceOpen) return false;
    SoundDevice* device = m.platform.sound;
    if (device == nullptr) return false;  // a backend without sound: silent clips
    if (!device->Open()) {
        ShowSoundError(m, texts::kDsCreateFailed,
                       "the sound device (the software mixer's audio output) cannot be "
                       "opened; the game's sounds stay silent");
        return false;
    }
    a.deviceOpen = true;
    return true;
}

void CloseSoundDevice(Machine& m) {
    AudioState& a = Audio(m);
    if (!a.deviceOpen) return;
    if (m.platform.sound) m.platform.sound->Close();
    a.deviceOpen = false;
}

void CreateCdAudio(Machine& m, std::string_view discLabel) {
    Audio(m).cd = std::make_unique<CdAudio>(m, discLabel);
}

void DestroyCdAudio(Machine& m) {
    Audio(m).cd.reset();
}

void OnPlayFinished(Machine& m, uint32_t deviceId) {
    if (CdAudio* cd = Audio(m).cd.get()) cd->OnPlayFinished(deviceId);
}
