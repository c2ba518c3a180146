/*
 * Carries the sound system's live state into a snapshot and back. Capturing only reads the
 * channels, the CD and their buffers. Restoring is three calls in a fixed order:
 * LoadSnapshotSounds fills the read state with clips and can still fail, PrepareSoundTables then
 * remakes the live tables, and RestoreSoundDevices moves the clips over and sets buffers, CD and
 * mixer. The channel tables and `devices.channels` are matched by index throughout.
 */
#include "audio/audio_snapshot.h"

#include <algorithm>

#include "audio/audio.h"

snapshot::SoundDevices CaptureSoundDevices(Machine& m) {
    AudioState& a = Audio(m);
    snapshot::SoundDevices d;
    for (const SoundChannel& c : a.channels) {
        // Empty channels get an entry too, so entry i stays channel i when the snapshot is
        // restored.
        snapshot::ChannelPlayback& p = d.channels.emplace_back();
        p.hasClip = c.clip != nullptr;
        if (!c.clip) continue;
        p.filled = c.clip->filled;
        p.fillRetries = c.clip->fillRetries;
        if (SoundBuffer* b = c.clip->buffer.get()) {
            p.hasBuffer = true;
            p.playing = b->Status() != 0;
            p.looping = b->IsLooping();
            p.position = b->ExactPosition();
            p.bufferVolume = b->Volume();
            p.bufferPan = b->Pan();
        }
    }
    if (a.cd) {
        d.cd.hasCd = true;
        d.cd.deviceId = a.cd->deviceId;
        d.cd.track = a.cd->track;
        d.cd.isOpen = a.cd->isOpen;
        d.cd.trackCount = a.cd->trackCount;
        d.cd.repeats = a.cd->repeats;
        d.cd.label = a.cd->label;
        if (m.platform.cd && m.platform.cd->IsPlaying()) {
            d.cd.playing = true;
            d.cd.frames = m.platform.cd->FramesPlayed();
        }
    }
    return d;
}

bool LoadSnapshotSounds(Machine& m, AudioState& read, const snapshot::SoundDevices& devices,
                        std::string& error) {
    for (size_t i = 0; i < read.channels.size(); ++i) {
        SoundChannel& c = read.channels[i];
        if (!devices.channels[i].hasClip) continue;
        const std::string& archive = read.soundArchives[c.slot].Name();
        c.clip = LoadSoundClip(m, read.soundArchives[c.slot], c.entry);
        if (!c.clip) {
            error = "the sound entry " + std::to_string(c.entry) + " of " + archive +
                    " the snapshot needs cannot be loaded";
            return false;
        }
        if (devices.channels[i].hasBuffer != (c.clip->buffer != nullptr)) {
            error = "the sound entry " + std::to_string(c.entry) + " of " + archive +
                    " is not the one the snapshot played";
            return false;
        }
    }
    return true;
}

void PrepareSoundTables(Machine& m, const AudioState& read) {
    if (!read.tablesCreated) return;
    ReleaseSoundChannels(m);
    // A count of 0 is raised to 1, so a snapshot with 0 archives and 4 channels gets tables of 1
    // and 4.
    CreateSoundChannels(m, uint8_t(std::max<size_t>(read.soundArchives.size(), 1)),
                        uint8_t(std::max<size_t>(read.channels.size(), 1)));
}

void RestoreSoundDevices(Machine& m, AudioState& read, const snapshot::SoundDevices& devices) {
    AudioState& a = Audio(m);
    // The tables can differ in length, since PrepareSoundTables asks for at least one channel, so
    // the loop stops at the shorter.
    if (read.tablesCreated)
        for (size_t i = 0; i < a.channels.size() && i < read.channels.size(); ++i) {
            SoundChannel& to = a.channels[i];
            const snapshot::ChannelPlayback& from = devices.channels[i];
            to.clip = std::move(read.channels[i].clip);
            if (!to.clip) continue;
            SoundClip& clip = *to.clip;
            clip.filled = from.filled;
            clip.fillRetries = from.fillRetries;
            if (SoundBuffer* b = clip.buffer.get()) {
                // Play comes last, so a sound resumes with its samples, volume, pan and position
                // already in place.
                if (clip.filled != 0) b->Write(clip.Samples());
                b->SetVolume(from.bufferVolume);
                b->SetPan(from.bufferPan);
                b->SetExactPosition(from.position);
                if (from.playing) b->Play(from.looping);
            }
        }
    const snapshot::CdPlayback& cd = devices.cd;
    if (a.cd && cd.hasCd) {
        // OpenCd sets deviceId and trackCount itself, so it must run before the snapshot's values
        // are stored. OnPlayFinished ignores notices whose id is not deviceId.
        if (cd.isOpen && !a.cd->isOpen) a.cd->OpenCd();
        a.cd->deviceId = cd.deviceId;
        a.cd->track = cd.track;
        a.cd->trackCount = cd.trackCount;
        a.cd->repeats = cd.repeats;
        a.cd->label = cd.label;
        // CdAudio::PlayTrack takes no position, so the player is called directly to resume inside
        // the track.
        if (cd.playing && m.platform.cd) m.platform.cd->PlayFrom(cd.track, cd.frames);
    }
    // The lines as the game left them; what SetupMixer saved stays the
    // snapshot's, so the end of the run restores the player's own values.
    const MixerVolume mixer = a.mixer;
    for (int line = 0; line < kMixerLineCount; ++line) {
        if (mixer.hasLine[size_t(line)])
            SetLineVolume(m, line, int32_t(mixer.volume[size_t(line)]));
        if (mixer.hasMute[size_t(line)]) SetLineMute(m, line, mixer.mute[size_t(line)] != 0);
    }
    // Puts the copy back whole, so nothing the two setters changed in a.mixer survives, the saved
    // values included.
    a.mixer = mixer;
}
