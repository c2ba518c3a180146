/*
 * Moves PCM sound between RIFF WAVE files and sound entries, with PcmWave as the form in the
 * middle. ParseWave fills it from a file and DecodeSoundEntry from an entry; BuildSoundEntry and
 * BuildWaveFile write it out again, sharing AddFormat for the 16 bytes of format fields both
 * layouts have in common. The builders check nothing themselves, so the limits on channels, bit
 * depth and rate are those ParseWave applied.
 */
#include "tools/lib/sound_entry.h"

#include "audio/sound_clip.h"

#include <cstring>

namespace {

// Little-endian, with no bounds check: the caller must know that at + 1 lies inside the span.
uint16_t Get16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
void Add16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Add32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void AddFormat(std::vector<uint8_t>& b, const PcmWave& w) {
    // Bytes of one frame: 16-bit stereo gives 2 * (16 / 8) = 4, and at 44100 Hz the byte rate
    // below is 176400.
    const uint16_t align = uint16_t(w.channels * (w.bitsPerSample / 8));
    Add16(b, 1);  // WAVE_FORMAT_PCM
    Add16(b, w.channels);
    Add32(b, w.sampleRate);
    Add32(b, w.sampleRate * align);
    Add16(b, align);
    Add16(b, w.bitsPerSample);
}

constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

bool ParseWave(std::span<const uint8_t> f, PcmWave& out, std::string& error) {
    // The size field at offset 4 is not consulted; the walk goes by the real length of the file.
    // `out` stays untouched on every failure, as the result is built in `w` and moved at the end.
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
        std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false, haveData = false;
    PcmWave w;
    size_t at = 12;
    // Chunks are walked with every length checked against the file: a cut or
    // lying chunk header ends the walk with an error, never a read past the end.
    while (at + 8 <= f.size()) {
        uint32_t size = Get32(f, at + 4);
        size_t body = at + 8;
        // Compared by subtraction, so a huge size cannot wrap the sum; the loop condition keeps
        // body within the file.
        if (size > f.size() - body) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(f.data() + at, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            uint16_t tag = Get16(f, body);
            // The GUID starts 24 bytes into the chunk and its first two bytes hold the real tag. A
            // shorter extensible chunk keeps 0xFFFE and is refused below.
            if (tag == kExtensible && size >= 40) tag = Get16(f, body + 24);  // sub-format GUID
            if (tag != 1) {
                error = "not PCM samples (format tag " + std::to_string(tag) + ")";
                return false;
            }
            w.channels = Get16(f, body + 2);
            w.sampleRate = Get32(f, body + 4);
            w.bitsPerSample = Get16(f, body + 14);
            haveFormat = true;
        } else if (std::memcmp(f.data() + at, "data", 4) == 0) {
            // Format and data may come in either order, since they are checked against each other
            // after the walk; a repeated chunk replaces the earlier one.
            w.samples.assign(f.begin() + ptrdiff_t(body), f.begin() + ptrdiff_t(body + size));
            haveData = true;
        }
        at = body + size + (size & 1);  // chunks are padded to even lengths
    }
    if (!haveFormat || !haveData) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return false;
    }
    if (w.channels != 1 && w.channels != 2) {
        error = "only mono and stereo sounds play (" + std::to_string(w.channels) + " channels)";
        return false;
    }
    if (w.bitsPerSample != 8 && w.bitsPerSample != 16) {
        error = "only 8- and 16-bit samples play (" + std::to_string(w.bitsPerSample) + " bits)";
        return false;
    }
    if (w.sampleRate < 100 || w.sampleRate > 200000) {
        error = "sample rate out of range (" + std::to_string(w.sampleRate) + ")";
        return false;
    }
    const size_t align = size_t(w.channels) * (w.bitsPerSample / 8);
    // For 16-bit stereo 10 bytes become 8. The checks above must come first: they keep align from
    // being zero.
    w.samples.resize(w.samples.size() / align * align);  // no half frame at the end
    out = std::move(w);
    return true;
}

std::vector<uint8_t> BuildSoundEntry(const PcmWave& w) {
    std::vector<uint8_t> e;
    // 22 is 16 format bytes, 2 for cbSize and 4 for the length.
    e.reserve(22 + w.samples.size());
    AddFormat(e, w);
    Add16(e, 0);  // cbSize
    Add32(e, uint32_t(w.samples.size()));
    e.insert(e.end(), w.samples.begin(), w.samples.end());
    return e;
}

std::vector<uint8_t> BuildWaveFile(const PcmWave& w) {
    std::vector<uint8_t> f;
    f.reserve(44 + w.samples.size());
    f.insert(f.end(), {'R', 'I', 'F', 'F'});
    // Everything after the first 8 bytes, pad byte included: 5 sample bytes give 42 in a file of
    // 50, while the data chunk's own size stays 5.
    Add32(f, uint32_t(36 + w.samples.size() + (w.samples.size() & 1)));
    f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Add32(f, 16);
    AddFormat(f, w);
    f.insert(f.end(), {'d', 'a', 't', 'a'});
    Add32(f, uint32_t(w.samples.size()));
    f.insert(f.end(), w.samples.begin(), w.samples.end());
    if (w.samples.size() & 1) f.push_back(0);
    return f;
}

std::optional<PcmWave> DecodeSoundEntry(std::span<const uint8_t> entry) {
    SoundEntryHeader header;
    // The length in the header is used for the subspan below only after the parser has accepted
    // the entry.
    if (ParseSoundEntry(entry, header) != SoundEntryError::None) return std::nullopt;
    PcmWave wave;
    wave.channels = header.format.channels;
    wave.sampleRate = header.format.samplesPerSec;
    wave.bitsPerSample = header.format.bitsPerSample;
    auto samples = entry.subspan(kSoundHeaderSize, header.dataLength);
    wave.samples.assign(samples.begin(), samples.end());
    return wave;
}
