#pragma once
#include <cstdint>
#include <memory>
#include <span>

// WAVEFORMATEX fields the buffers need.
struct PcmFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 16;
};

// One static secondary buffer.
class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    virtual bool Write(std::span<const uint8_t> samples) = 0;  // the buffer's whole contents
    virtual bool Play(bool looped) = 0;
    virtual bool Stop() = 0;  // keeps the play position
    virtual bool SetPosition(uint32_t byteOffset) = 0;
    virtual uint32_t Status() = 0;  // 0, or DSBSTATUS_PLAYING | DSBSTATUS_LOOPING
    virtual bool SetVolume(int32_t hundredthsDb) = 0;  // -10000 ... 0
    virtual int32_t Volume() = 0;
    virtual bool SetPan(int32_t pan) = 0;  // -10000 ... 10000
    virtual int32_t Pan() = 0;
    // The exact play position (source frames, 32.32 fixed point) and whether
    // the buffer loops, so a snapshot resumes between two output samples
    // exactly where it stopped. A device without them reports 0 and refuses.
    virtual uint64_t ExactPosition() { return 0; }
    virtual bool SetExactPosition(uint64_t position) {
        (void)position;
        return false;
    }
    virtual bool IsLooping() { return false; }
};

// DirectSound: one software mixer shared by both backends.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t bytes) = 0;
    // The player's master volume, an amplitude factor 0..1 applied to the
    // finished mix at the output, after the game's own buffers and mixer lines
    // (which it never changes). 1 leaves the output exactly as mixed.
    virtual void SetPlayerGain(double amplitude) { (void)amplitude; }
};
