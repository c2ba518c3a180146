#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#ifdef __linux__
#include <dlfcn.h>
#endif

#include <cstdio>
#include <string>

namespace {

#ifdef __linux__
// ALSA's own complaints ("ALSA lib confmisc.c:... cannot find card '0'") go to
// the terminal before SDL gives up on a machine without a sound card; the
// player is better served by the one line below that says what happens.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// Sets ALSA's error handler in the library SDL is about to load (the same
// loaded copy), once. Without ALSA there is nothing to quiet.
void SilenceAlsaWarnings() {
    static bool done = false;
    if (done) return;
    done = true;
#ifdef __linux__
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&QuietAlsa);
#endif
    // The library stays loaded for the process, so the handler stays set.
}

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
    if (OpenOutput()) {
        diagnostics->Fact(deviceName_);
        return true;
    }
    // No sound card, no sound server: the game runs silent on SDL's dummy
    // output, which keeps the clips' timing (scripts wait for sounds to end)
    // instead of stopping at the engine's device-error box.
    std::string why = SDL_GetError();
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!OpenOutput()) return false;
    deviceName_ = "audio device: none (" + why + "), silent output";
    diagnostics->Fact(deviceName_);
    diagnostics->Say("no audio device (" + why + "); the game runs silent");
    return true;
}

bool SdlAudio::OpenOutput() {
    SilenceAlsaWarnings();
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
    const char* driver = SDL_GetCurrentAudioDriver();
    deviceName_ = std::string("audio device: SDL driver ") + (driver ? driver : "(unknown)") +
                  ", " + std::to_string(have.freq) + " Hz, " + std::to_string(int(have.channels)) +
                  " channels";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::CloseDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlAudio::Pause(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}
