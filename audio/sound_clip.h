#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/sound_device.h"
#include "vm/data_block.h"

struct Machine;
class Archive;

constexpr int32_t kChannelValueUnset = 1000000;
constexpr uint32_t kSoundHeaderSize = 22;  // WAVEFORMATEX (18) + sample length (4)

// What a sound entry's header says, once it has been checked against the entry.
struct SoundEntryHeader {
    PcmFormat format;
    uint16_t cbSize = 0;
    uint32_t dataLength = 0;
};

enum class SoundEntryError {
    None,
    TooShort,       // not even the 22 header bytes
    SamplesCut,     // fewer than dataLength sample bytes follow the header
    NotPcm,         // format tag other than 1
    BadBlockAlign,  // block alignment that does not match channels and bits
};

// Reads the header of a sound entry. A header the samples cannot live up to is
// refused here, so nothing later reads past the entry.
SoundEntryError ParseSoundEntry(std::span<const uint8_t> entry, SoundEntryHeader& out);

// One sound from an archive entry with its own device buffer. The block keeps
// the whole entry; the samples are copied into the buffer at the first channel
// update after the load.
class SoundClip : public DataBlock {
public:
    explicit SoundClip(Machine& m) : m_(m) {}
    ~SoundClip() override;
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    bool AfterLoad() override;  // CreateClipBuffer

    bool FillClip(std::span<const uint8_t> source, bool force);
    bool PlayClip(bool looping);
    bool StopClip();
    uint32_t ClipStatus();
    int32_t ClipVolume();
    bool SetClipVolume(int32_t volume);
    bool SetClipPan(int32_t pan);
    bool TakeFill();
    std::span<const uint8_t> Samples() const;

    std::unique_ptr<SoundBuffer> buffer;
    SoundEntryHeader header;
    uint32_t filled = 0;
    // A fill whose write failed is tried once more at the next update.
    uint8_t fillRetries = 1;

private:
    Machine& m_;
};

// LoadSoundClip: the entry read and its buffer created; null when the entry is
// missing, cut short or malformed. A clip without a buffer is still returned.
std::unique_ptr<SoundClip> LoadSoundClip(Machine& m, Archive& archive, uint16_t entry);

// What the channels' clips hold (each entry and its device buffer), recorded
// in the game's memory budget.
void RecordClipMemory(Machine& m);

// The device boxes: caption "Error", no owner window.
void ShowSoundError(Machine& m, const char* text, std::string_view english);
