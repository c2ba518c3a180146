#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Sound entries as the engine plays them: an 18-byte WAVEFORMATEX (PCM), the
// sample length as a u32 and the samples. Entries are never TPW-packed.

struct PcmWave {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> samples;  // interleaved, as the data chunk holds them
};

// Reads a RIFF WAVE file's PCM format and samples (8- or 16-bit, mono or
// stereo; WAVE_FORMAT_EXTENSIBLE with a PCM sub-format is taken too). False
// with a message in `error` for anything else or for a damaged file.
bool ParseWave(std::span<const uint8_t> file, PcmWave& out, std::string& error);

// The entry for the wave's format and samples.
std::vector<uint8_t> BuildSoundEntry(const PcmWave& wave);

// A RIFF WAVE file of the samples (the asset generator writes them).
std::vector<uint8_t> BuildWaveFile(const PcmWave& wave);

// A sound entry's format and samples, as the engine's sound loader reads it;
// none when the loader would refuse it.
std::optional<PcmWave> DecodeSoundEntry(std::span<const uint8_t> entry);
