#pragma once
// The sound system's snapshot fields: the channels and their archives, the
// fade, the CD and the mixer (see vm/snapshot_visit.h for how a field list is
// written and run).
#include <string>
#include <vector>

#include "audio/audio_state.h"
#include "vm/vm_snapshot.h"

namespace snapshot {

// What the devices behind a channel held: the clip's fill and its buffer's
// play state, volume and pan.
struct ChannelPlayback {
    bool hasClip = false;
    uint32_t filled = 0;
    uint8_t fillRetries = 1;
    bool hasBuffer = false, playing = false, looping = false;
    uint64_t position = 0;
    int32_t bufferVolume = 0, bufferPan = 0;
};

// The music CD as it played.
struct CdPlayback {
    bool hasCd = false;
    uint32_t deviceId = 0;
    uint8_t track = 255;
    bool isOpen = false;
    int32_t trackCount = 0;
    uint16_t repeats = 0;
    std::string label;
    bool playing = false;
    uint64_t frames = 0;
};

struct SoundDevices {
    std::vector<ChannelPlayback> channels;  // one per channel of the table
    CdPlayback cd;
};

template <class IO>
void Visit(IO& io, SoundChannel& c, ChannelPlayback& p) {
    io.Flag(p.hasClip);
    io.Num(c.slot);
    io.Num(c.entry);
    io.Num(c.plays);
    io.Num(c.state);
    io.Check(c.state <= 2, "a sound channel in no known state");
    io.Num(c.fadeMode);
    io.Check(c.fadeMode >= 0 && c.fadeMode <= 2, "a sound fade of no known kind");
    io.Num(c.fadeValue);
    io.Num(c.volume);
    io.Num(c.pan);
    io.Num(p.filled);
    io.Num(p.fillRetries);
    io.Flag(p.hasBuffer);
    io.Flag(p.playing);
    io.Flag(p.looping);
    io.Num(p.position);
    io.Num(p.bufferVolume);
    io.Num(p.bufferPan);
    io.Check(p.bufferVolume >= -10000 && p.bufferVolume <= 0, "a sound volume out of range");
    io.Check(p.bufferPan >= -10000 && p.bufferPan <= 10000, "a sound pan out of range");
}

template <class IO>
void Visit(IO& io, CdPlayback& cd) {
    io.Flag(cd.hasCd);
    io.Num(cd.deviceId);
    io.Num(cd.track);
    io.Flag(cd.isOpen);
    io.Num(cd.trackCount);
    io.Num(cd.repeats);
    io.Str(cd.label, kNameLimit);
    io.Flag(cd.playing);
    io.Num(cd.frames);
}

template <class IO>
void Visit(IO& io, MixerVolume& v) {
    io.Num(v.deviceIndex);
    io.Flag(v.ready);
    for (bool& b : v.hasLine) io.Flag(b);
    for (bool& b : v.hasMute) io.Flag(b);
    io.Nums(v.volume);
    io.Nums(v.mute);
    io.Nums(v.savedVolume);
    io.Nums(v.savedMute);
}

// The section SND. `devices` is what CaptureSoundDevices gave when writing.
template <class IO>
void Visit(IO& io, AudioState& a, SoundDevices& devices, uint32_t now) {
    io.Flag(a.deviceOpen, kApart);  // the device opened on this machine or not
    io.Flag(a.tablesCreated);
    const uint32_t archives =
        Count(io, a.soundArchives, 255, "more sound archives than a script can make");
    for (Archive& ar : a.soundArchives) ArchiveName(io, ar, kNameLimit);
    Count(io, a.channels, 255, "more sound channels than a script can make");
    if constexpr (IO::kReading) devices.channels.resize(a.channels.size());
    for (size_t i = 0; i < a.channels.size(); ++i) {
        Visit(io, a.channels[i], devices.channels[i]);
        io.Check(!devices.channels[i].hasClip || a.channels[i].slot < archives,
                 "a sound from an archive beyond the table");
    }
    Time(io, a.fadeDeadline, now);
    Visit(io, devices.cd);
    io.Whole(a.mixer, [&] { Visit(io, a.mixer); });
}

}  // namespace snapshot

// What the sound devices hold now, for the writer.
snapshot::SoundDevices CaptureSoundDevices(Machine& m);
// Before a restore changes anything: every channel's clip loaded from the
// archives of `read` (opened by then) into its channel. False with `error`
// when an entry cannot be loaded or is not the one the snapshot played.
bool LoadSnapshotSounds(Machine& m, AudioState& read, const snapshot::SoundDevices& devices,
                        std::string& error);
// Before the read state is moved in: the channel tables made again for it.
void PrepareSoundTables(Machine& m, const AudioState& read);
// After it was moved in: the clips (taken from `read`) go back into their
// channels and buffers and play on, the CD plays on, the mixer's lines are set.
void RestoreSoundDevices(Machine& m, AudioState& read, const snapshot::SoundDevices& devices);
