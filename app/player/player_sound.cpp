/*
 * Turns the player's volume and mute into one gain and hands it to the sound device, if there is
 * one.
 */
#include "app/player/player_sound.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/sound_device.h"

double PlayerSoundGain(const PlayerSound& sound) {
    if (sound.mute) return 0.0;
    // Anything above 100 counts as 100, so the gain stays within 0..1; 50 gives 0.25.
    const double v = double(std::min<uint32_t>(sound.volumePercent, 100)) / 100.0;
    return v * v;
}

void ApplyPlayerSound(Machine& m) {
    if (m.platform.sound) m.platform.sound->SetPlayerGain(PlayerSoundGain(App(m).settings.sound));
}
