#pragma once
#include <cstdint>

struct Machine;

// The player's master volume and mute (the settings panel, --volume, --mute,
// the preferences). They scale the engine's finished output only: the game's
// buffers, its mixer lines and the settings it keeps never see them.
struct PlayerSound {
    uint32_t volumePercent = 100;  // 0..100
    bool mute = false;
};

// The output's amplitude factor: (percent / 100)^2, the law of the game's own
// mixer lines, so a step sounds alike at either; 0 when muted.
double PlayerSoundGain(const PlayerSound& sound);
// Sets App(m).settings.sound's gain on the machine's sound device.
void ApplyPlayerSound(Machine& m);
