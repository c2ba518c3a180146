/*
 * Mixes sound buffers and one optional stream into 16-bit stereo output. Each buffer owns a voice
 * and registers a pointer to it in the shared core; Render adds the playing voices into a 32-bit
 * accumulator, adds the stream, then clips. Advance moves the same positions and the frame count
 * without producing sound, so the two can be interleaved. The core's state is guarded by one
 * non-recursive mutex, held also while the stream is pulled, so a stream must not call the mixer
 * back from Pull. The buffers share ownership of the core and may outlive the mixer.
 */
#include "platform/shared/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win32_ids.h"

double AmplitudeOf(int32_t hundredthsDb) {
    // At the bottom of the range the result is exact silence; the formula alone would give
    // 0.00001. In between, -600 gives 10^-0.3, about 0.501, and -2000 gives 0.1.
    if (hundredthsDb <= -10000) return 0.0;
    if (hundredthsDb >= 0) return 1.0;
    return std::pow(10.0, double(hundredthsDb) / 2000.0);
}

void PanFactors(int32_t pan, double& left, double& right) {
    // Panning only weakens the far side: pan 600 gives left 0.501 and right 1, and 0 leaves both
    // full.
    left = pan > 0 ? AmplitudeOf(-pan) : 1.0;
    right = pan < 0 ? AmplitudeOf(pan) : 1.0;
}

namespace {

struct Voice {
    std::vector<uint8_t> data;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t frames = 0;
    uint64_t step = 0;  // source frames per output frame, 32.32 fixed point
    uint64_t pos = 0;   // play position, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t gainLeft = 65536;  // Q16, line gain included
    int32_t gainRight = 65536;
};

int32_t Q16(double g) {
    return int32_t(std::lround(g * 65536.0));
}

template <int kBits, int kChannels>
inline void ReadFrame(const uint8_t* data, uint32_t i, int32_t& l, int32_t& r) {
    const uint8_t* p = data + size_t(i) * (kBits / 8) * kChannels;
    if constexpr (kBits == 8) {
        // Unsigned 8-bit samples are centred on 128 and spread to the 16-bit range: 0 gives
        // -32768, 255 gives 32512.
        l = (int32_t(p[0]) - 128) * 256;
        r = kChannels == 2 ? (int32_t(p[1]) - 128) * 256 : l;
    } else {
        l = int16_t(uint16_t(p[0] | p[1] << 8));
        r = kChannels == 2 ? int16_t(uint16_t(p[2] | p[3] << 8)) : l;
    }
}

// Adds one voice into the 32-bit accumulator, linear interpolation between
// neighbouring source frames. A one-shot voice that reaches its end stops and
// rewinds to 0, as a DirectSound buffer does.
template <int kBits, int kChannels>
void MixVoice(Voice& v, int32_t* acc, size_t frames) {
    const uint8_t* d = v.data.data();
    const uint64_t end = uint64_t(v.frames) << 32;
    for (size_t f = 0; f < frames; ++f) {
        // Wrapping by remainder before the read also covers a step longer than the sound, which a
        // single subtraction would not.
        if (v.pos >= end) {
            if (!v.looping) {
                v.playing = false;
                v.pos = 0;
                return;
            }
            v.pos %= end;
        }
        uint32_t i = uint32_t(v.pos >> 32);
        // The upper 16 bits of the fraction: position 2.5 reads frame 2 with frac 32768, halfway
        // to frame 3.
        int32_t frac = int32_t((v.pos >> 16) & 0xFFFF);
        int32_t l0, r0;
        ReadFrame<kBits, kChannels>(d, i, l0, r0);
        int32_t l = l0, r = r0;
        if (frac != 0) {
            uint32_t j = i + 1;
            int32_t l1 = l0, r1 = r0;  // the last frame of a one-shot holds
            if (j < v.frames)
                ReadFrame<kBits, kChannels>(d, j, l1, r1);
            else if (v.looping)
                ReadFrame<kBits, kChannels>(d, 0, l1, r1);
            // Neighbours may differ by 65535, and times frac that exceeds 32 bits, hence the
            // 64-bit product.
            l += int32_t((int64_t(l1 - l0) * frac) >> 16);
            r += int32_t((int64_t(r1 - r0) * frac) >> 16);
        }
        // Rounded to nearest. Gains never exceed 65536, so even a sample of -32768 or 32767 keeps
        // the product within 32 bits.
        acc[2 * f] += (l * v.gainLeft + 32768) >> 16;
        acc[2 * f + 1] += (r * v.gainRight + 32768) >> 16;
        v.pos += v.step;
    }
    // A one-shot that ends exactly with the last requested frame stops now, so Status does not
    // report it as playing until the next Render.
    if (v.pos >= end && !v.looping) {
        v.playing = false;
        v.pos = 0;
    }
}

// Where MixVoice leaves a voice after `frames` frames, without reading a
// sample: the position moves by the same steps, a loop wraps the same way and
// a one-shot stops at the same frame.
void AdvanceVoice(Voice& v, uint64_t frames) {
    // With no frames, the subtraction of one step below would move a looping voice backwards.
    if (frames == 0) return;
    const uint64_t end = uint64_t(v.frames) << 32;
    // The steps of one call never come near 2^64: at most 4.6 source frames
    // per output frame (200000 Hz), each below 2^35 in 32.32.
    const unsigned __int128 moved = (unsigned __int128)v.step * frames;
    if (!v.looping) {
        if ((unsigned __int128)v.pos + moved >= end) {
            v.playing = false;
            v.pos = 0;
        } else {
            v.pos += uint64_t(moved);
        }
        return;
    }
    // Looping: each frame first wraps a position at or past the end, then
    // steps; the last step is left unwrapped until the next frame.
    const unsigned __int128 before = ((unsigned __int128)v.pos + moved - v.step) % end;
    // With a 10-frame loop, position 8, step 3 and 2 frames: 8 + 6 - 3 wraps to 1, plus 3 gives 4,
    // just as playing frames 8 and 1 would.
    v.pos = uint64_t(before) + v.step;
}

void MixAny(Voice& v, int32_t* acc, size_t frames) {
    if (v.bits == 8)
        v.channels == 2 ? MixVoice<8, 2>(v, acc, frames) : MixVoice<8, 1>(v, acc, frames);
    else
        v.channels == 2 ? MixVoice<16, 2>(v, acc, frames) : MixVoice<16, 1>(v, acc, frames);
}

}  // namespace

struct SoundMixer::Core {
    std::mutex lock;
    bool open = false;
    std::vector<Voice*> voices;
    MixerStream* stream = nullptr;
    double clipGain = 1.0;
    double cdGain = 1.0;
    double playerGain = 1.0;
    uint64_t framesRendered = 0;
    std::vector<int32_t> acc;
    std::vector<int16_t> streamFrames;

    // Must run with the lock held and after each change of volume, pan or clipGain, as the mixing
    // reads only the finished factors. playerGain stays out; Render applies it after clipping.
    void UpdateGains(Voice& v) const {
        double left, right;
        PanFactors(v.pan, left, right);
        double a = AmplitudeOf(v.volume) * clipGain;
        v.gainLeft = Q16(a * left);
        v.gainRight = Q16(a * right);
    }
};

namespace {

class MixerBuffer final : public SoundBuffer {
public:
    MixerBuffer(std::shared_ptr<SoundMixer::Core> core, std::unique_ptr<Voice> voice)
        : core_(std::move(core)), voice_(std::move(voice)) {
        std::lock_guard g(core_->lock);
        core_->UpdateGains(*voice_);
        core_->voices.push_back(voice_.get());
    }
    ~MixerBuffer() override {
        // The voice leaves the list under the lock before voice_ frees it, so a running Render
        // cannot hold a dangling pointer.
        std::lock_guard g(core_->lock);
        auto& vs = core_->voices;
        vs.erase(std::remove(vs.begin(), vs.end(), voice_.get()), vs.end());
    }
    bool Write(std::span<const uint8_t> samples) override {
        std::lock_guard g(core_->lock);
        // Data too long is refused whole; shorter data overwrites the start and leaves the rest
        // and the play position alone.
        if (samples.size() > voice_->data.size()) return false;
        std::memcpy(voice_->data.data(), samples.data(), samples.size());
        return true;
    }
    bool Play(bool looped) override {
        std::lock_guard g(core_->lock);
        // Playing resumes at the current position, since neither Play nor Stop rewinds; on a voice
        // already playing this only changes the loop flag.
        voice_->playing = true;
        voice_->looping = looped;
        return true;
    }
    bool Stop() override {
        std::lock_guard g(core_->lock);
        voice_->playing = false;
        return true;
    }
    bool SetPosition(uint32_t byteOffset) override {
        std::lock_guard g(core_->lock);
        uint32_t frameBytes = uint32_t(voice_->channels) * voice_->bits / 8;
        // Rounds down to a whole frame: byte 10 of 16-bit stereo is frame 2, at 4 bytes a frame.
        uint32_t frame = byteOffset / frameBytes;
        if (frame >= voice_->frames) return false;
        voice_->pos = uint64_t(frame) << 32;
        return true;
    }
    uint32_t Status() override {
        std::lock_guard g(core_->lock);
        if (!voice_->playing) return 0;
        return win32::DSBSTATUS_PLAYING | (voice_->looping ? win32::DSBSTATUS_LOOPING : 0);
    }
    bool SetVolume(int32_t hundredthsDb) override {
        std::lock_guard g(core_->lock);
        voice_->volume = std::clamp(hundredthsDb, -10000, 0);
        core_->UpdateGains(*voice_);
        return true;
    }
    int32_t Volume() override {
        std::lock_guard g(core_->lock);
        return voice_->volume;
    }
    bool SetPan(int32_t pan) override {
        std::lock_guard g(core_->lock);
        voice_->pan = std::clamp(pan, -10000, 10000);
        core_->UpdateGains(*voice_);
        return true;
    }
    int32_t Pan() override {
        std::lock_guard g(core_->lock);
        return voice_->pan;
    }
    uint64_t ExactPosition() override {
        std::lock_guard g(core_->lock);
        return voice_->pos;
    }
    bool SetExactPosition(uint64_t position) override {
        std::lock_guard g(core_->lock);
        if ((position >> 32) >= voice_->frames) return false;
        voice_->pos = position;
        return true;
    }
    bool IsLooping() override {
        std::lock_guard g(core_->lock);
        return voice_->looping;
    }

private:
    std::shared_ptr<SoundMixer::Core> core_;
    std::unique_ptr<Voice> voice_;
};

}  // namespace

SoundMixer::SoundMixer() : core_(std::make_shared<Core>()) {}

SoundMixer::~SoundMixer() {
    Close();
}

bool SoundMixer::Open() {
    {
        // The lock is released before openDevice runs: a device callback entering Render during
        // that call could otherwise wait on a mutex its opener holds.
        std::lock_guard g(core_->lock);
        if (core_->open) return true;
    }
    if (openDevice && !openDevice()) return false;
    std::lock_guard g(core_->lock);
    core_->open = true;
    return true;
}

void SoundMixer::Close() {
    bool wasOpen;
    {
        std::lock_guard g(core_->lock);
        wasOpen = core_->open;
        core_->open = false;
    }
    if (wasOpen && closeDevice) closeDevice();
}

bool SoundMixer::IsOpen() const {
    std::lock_guard g(core_->lock);
    return core_->open;
}

std::unique_ptr<SoundBuffer> SoundMixer::CreateBuffer(const PcmFormat& format, uint32_t bytes) {
    if (format.formatTag != 1) return nullptr;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return nullptr;
    if (format.channels != 1 && format.channels != 2) return nullptr;
    if (format.samplesPerSec < 100 || format.samplesPerSec > 200000) return nullptr;
    uint32_t frameBytes = uint32_t(format.channels) * format.bitsPerSample / 8;
    if (format.blockAlign != 0 && format.blockAlign != frameBytes) return nullptr;
    // At least one whole frame is required, so the wrap of a loop never divides by zero. Bytes
    // after the last whole frame are not played: 10 bytes at 4 a frame give 2 frames.
    if (bytes / frameBytes == 0) return nullptr;
    auto v = std::make_unique<Voice>();
    v->data.assign(bytes, 0);
    v->channels = format.channels;
    v->bits = format.bitsPerSample;
    v->frames = bytes / frameBytes;
    v->step = (uint64_t(format.samplesPerSec) << 32) / kOutputRate;
    return std::make_unique<MixerBuffer>(core_, std::move(v));
}

void SoundMixer::SetStream(MixerStream* stream) {
    std::lock_guard g(core_->lock);
    // The stream is not owned. Once this returns, no Pull on the previous stream is still running,
    // as Pull is called under the same lock.
    core_->stream = stream;
}

void SoundMixer::SetLineGains(double clips, double cd) {
    std::lock_guard g(core_->lock);
    core_->clipGain = std::clamp(clips, 0.0, 1.0);
    core_->cdGain = std::clamp(cd, 0.0, 1.0);
    // clipGain is baked into each voice's factors, while cdGain is read afresh by Render.
    for (Voice* v : core_->voices) core_->UpdateGains(*v);
}

void SoundMixer::SetPlayerGain(double amplitude) {
    std::lock_guard g(core_->lock);
    core_->playerGain = std::clamp(amplitude, 0.0, 1.0);
}

void SoundMixer::Render(int16_t* out, size_t frames) {
    std::lock_guard g(core_->lock);
    Core& c = *core_;
    c.acc.assign(frames * 2, 0);
    for (Voice* v : c.voices)
        if (v->playing && v->frames > 0) MixAny(*v, c.acc.data(), frames);
    if (c.stream != nullptr) {
        c.streamFrames.resize(frames * 2);
        size_t got =
            std::min(c.stream->Pull(c.streamFrames.data(), frames, c.framesRendered), frames);
        int32_t gain = Q16(c.cdGain);
        for (size_t i = 0; i < got * 2; ++i)
            c.acc[i] += (int32_t(c.streamFrames[i]) * gain + 32768) >> 16;
    }
    // With a gain of 0.5 a sum of 40000 clips to 32767 and becomes 16384; scaling first would give
    // 20000.
    if (c.playerGain >= 1.0) {
        for (size_t i = 0; i < frames * 2; ++i)
            out[i] = int16_t(std::clamp(c.acc[i], -32768, 32767));
    } else {
        // The player's volume scales what the game's mix would have sounded
        // like, clipping included: exactly the full-volume output scaled.
        for (size_t i = 0; i < frames * 2; ++i)
            out[i] = int16_t(std::lround(std::clamp(c.acc[i], -32768, 32767) * c.playerGain));
    }
    c.framesRendered += frames;
}

void SoundMixer::Advance(uint64_t frames) {
    std::lock_guard g(core_->lock);
    Core& c = *core_;
    for (Voice* v : c.voices)
        if (v->playing && v->frames > 0) AdvanceVoice(*v, frames);
    if (c.stream != nullptr) {
        // The stream decodes what it plays (its end is a notice at an exact
        // frame); once it gives less than asked it has nothing more to play.
        c.streamFrames.resize(kAdvanceChunk * 2);
        // Chunks bound the scratch memory however far the clock jumps, and each Pull gets the
        // frame number its chunk starts at.
        for (uint64_t done = 0; done < frames;) {
            size_t n = size_t(std::min<uint64_t>(frames - done, kAdvanceChunk));
            size_t got = c.stream->Pull(c.streamFrames.data(), n, c.framesRendered + done);
            done += n;
            if (got < n) break;
        }
    }
    c.framesRendered += frames;
}

uint64_t SoundMixer::FramesRendered() const {
    std::lock_guard g(core_->lock);
    return core_->framesRendered;
}
