/*
 * Holds the state of the mixer lines and declares the calls that work on it; SetupMixer must
 * succeed before the setters and getters do anything.
 */
#pragma once
#include <array>
#include <cstdint>

struct Machine;

constexpr int kMixerLineCount = 4;  // master, wave, synthesizer, CD

// What SetupMixer found and what the game set since.
struct MixerVolume {
    uint32_t deviceIndex = 0;
    // While false, the setters return false and the getters 0.
    bool ready = false;
    std::array<bool, kMixerLineCount> hasLine{};
    std::array<bool, kMixerLineCount> hasMute{};
    std::array<uint32_t, kMixerLineCount> volume{};
    std::array<uint32_t, kMixerLineCount> mute{};
    // Copied at the end of SetupMixer, for RestoreMixer to write back.
    std::array<uint32_t, kMixerLineCount> savedVolume{};
    std::array<uint32_t, kMixerLineCount> savedMute{};
};

bool SetupMixer(Machine& m, uint32_t deviceIndex);
void RestoreMixer(Machine& m);
bool SetLineVolume(Machine& m, int line, int32_t value);
bool SetLineMute(Machine& m, int line, bool on);
uint32_t LineVolume(Machine& m, int line);
uint32_t LineMute(Machine& m, int line);
