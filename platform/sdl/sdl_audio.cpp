#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

void Callback(void* user, Uint8* stream, int len) {
    auto* mixer = static_cast<SoundMixer*>(user);
    mixer->Render(reinterpret_cast<int16_t*>(stream), size_t(len) / 4);
}

}  // namespace

SdlAudio::SdlAudio(const std::string& cdDir, const std::string& gameDir)
    : lines(&mixer), cd(mixer, CdTracks::Mode::Threaded, cdDir, gameDir) {
    mixer.openDevice = [this] { return OpenDevice(); };
    mixer.closeDevice = [this] { CloseDevice(); };
}

SdlAudio::~SdlAudio() {
    cd.Close();
    mixer.Close();
}

bool SdlAudio::OpenDevice() {
    if (OpenOutput()) return true;
    // No sound card, no sound server: the game runs silent on SDL's dummy
    // output, which keeps the clips' timing (scripts wait for sounds to end)
    // instead of stopping at the engine's device-error box.
    std::string why = SDL_GetError();
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!OpenOutput()) return false;
    std::fprintf(stderr, "vomarin: no audio device (%s); the game runs silent\n", why.c_str());
    return true;
}

bool SdlAudio::OpenOutput() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = int(SoundMixer::kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kPeriodFrames;
    want.callback = Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::CloseDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}
