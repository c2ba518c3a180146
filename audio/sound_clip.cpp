/*
 * Turns one archive entry into a playable clip. LoadSoundClip checks the archive and the memory
 * budget and reads the bytes; AfterLoad then parses the header and asks the device for a buffer.
 * The samples are not written at that point: the channel update claims the fill through TakeFill
 * and passes Samples() to FillClip. The playback calls forward to the buffer and do nothing
 * without one, so a clip that has none reports status 0, like one that has ended.
 */
#include "audio/sound_clip.h"

#include <algorithm>
#include <new>

#include "audio/audio_state.h"
#include "vm/archive.h"
#include "vm/engine_texts.h"
#include "vm/machine.h"

namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters: 0x22, 0x56 gives
// 0x5622, or 22050.
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

SoundEntryError ParseSoundEntry(std::span<const uint8_t> entry, SoundEntryHeader& out) {
    if (entry.size() < kSoundHeaderSize) return SoundEntryError::TooShort;
    const uint8_t* p = entry.data();
    SoundEntryHeader h;
    h.format.formatTag = Le16(p + 0);
    h.format.channels = Le16(p + 2);
    h.format.samplesPerSec = Le32(p + 4);
    h.format.avgBytesPerSec = Le32(p + 8);
    h.format.blockAlign = Le16(p + 12);
    h.format.bitsPerSample = Le16(p + 14);
    h.cbSize = Le16(p + 16);
    h.dataLength = Le32(p + 18);
    // The size check above keeps this subtraction from wrapping; a 100-byte entry has room for 78
    // sample bytes.
    if (h.dataLength > entry.size() - kSoundHeaderSize) return SoundEntryError::SamplesCut;
    if (h.format.formatTag != 1) return SoundEntryError::NotPcm;
    // PCM frames are whole bytes of every channel; anything else would make the
    // mixer step through the samples at the wrong stride.
    uint32_t frameBytes =
        uint32_t(h.format.channels) * ((uint32_t(h.format.bitsPerSample) + 7) / 8);
    // 16-bit stereo needs 2 * ((16 + 7) / 8) = 4 bytes. The separate test for 0 is needed because
    // a header with no channels also gives 0 frame bytes and would match.
    if (h.format.blockAlign == 0 || h.format.blockAlign != frameBytes)
        return SoundEntryError::BadBlockAlign;
    out = h;
    return SoundEntryError::None;
}

void ShowSoundError(Machine& m, const char* text, std::string_view english) {
    m.Say(english);
    m.platform.boxes->Show("Error", text, win32::MB_OK, texts::kEngineCodepage, false);
}

SoundClip::~SoundClip() {
    StopClip();
    buffer.reset();
}

bool SoundClip::AfterLoad() {
    if (ParseSoundEntry(bytes, header) != SoundEntryError::None) return false;
    filled = 0;
    if (header.dataLength == 0) return true;  // a clip without a buffer, no message
    SoundDevice* device = m_.platform.sound;
    if (device == nullptr) return true;
    buffer = device->CreateBuffer(header.format, header.dataLength);
    if (!buffer)
        ShowSoundError(m_, texts::kDsSecondaryFailed,
                       "the sound device refused a buffer for a sound entry (" +
                           std::to_string(header.format.channels) + " channels, " +
                           std::to_string(header.format.samplesPerSec) + " Hz, " +
                           std::to_string(header.format.bitsPerSample) +
                           " bits); that sound stays silent");
    return true;
}

std::span<const uint8_t> SoundClip::Samples() const {
    if (bytes.size() < kSoundHeaderSize + header.dataLength) return {};
    return std::span<const uint8_t>(bytes).subspan(kSoundHeaderSize, header.dataLength);
}

bool SoundClip::FillClip(std::span<const uint8_t> source, bool force) {
    if (!buffer) return false;
    // The software buffers are never lost, so only a forced fill writes.
    if (!force) return false;
    // A failed write is reported: the channel update tries once more and then
    // tells the player, instead of playing silence while claiming success.
    return buffer->Write(source);
}

bool SoundClip::PlayClip(bool looping) {
    return buffer && buffer->Play(looping);
}

bool SoundClip::StopClip() {
    return buffer && buffer->Stop();
}

uint32_t SoundClip::ClipStatus() {
    return buffer ? buffer->Status() : 0;
}

int32_t SoundClip::ClipVolume() {
    return buffer ? buffer->Volume() : 0;
}

bool SoundClip::SetClipVolume(int32_t volume) {
    if (!buffer) return false;
    buffer->SetVolume(std::clamp(volume, -10000, 0));
    return true;
}

bool SoundClip::SetClipPan(int32_t pan) {
    if (!buffer) return false;
    buffer->SetPan(std::clamp(pan, -10000, 10000));
    return true;
}

bool SoundClip::TakeFill() {
    if (filled != 0) return false;
    // Marked before the write is tried, so the fill is handed out once; FillPending sets it back
    // to 0 for a retry. With no samples it stays 0, and FillPending then stops at the missing
    // buffer.
    filled = header.dataLength;
    return true;
}

std::unique_ptr<SoundClip> LoadSoundClip(Machine& m, Archive& archive, uint16_t entry) {
    if (!archive.IsOpen() || archive.EntrySize(entry) <= 0) return nullptr;
    // The entry and the device buffer's copy of its samples.
    if (archive.EntryInFile(entry) && !m.memory.Allows(2 * uint64_t(archive.EntrySize(entry))))
        return nullptr;
    auto clip = std::make_unique<SoundClip>(m);
    // Running out of memory in here counts as a failed load, and the half-made clip is freed on
    // the way out.
    try {
        if (!archive.ReadEntry(entry, clip->bytes)) return nullptr;
        if (!clip->AfterLoad()) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return clip;
}

void RecordClipMemory(Machine& m) {
    // Summed afresh from the channel table, so call this after a clip is put in or taken out. A
    // 10000-byte entry counts as 20000, the same doubling LoadSoundClip uses for its budget check.
    uint64_t held = 0;
    if (m.audio)
        for (const SoundChannel& c : m.audio->channels)
            if (c.clip) held += 2 * uint64_t(c.clip->bytes.size());
    m.memory.Record(MemoryUse::Clips, held);
}
