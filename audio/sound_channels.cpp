/*
 * Runs sound playback by polling, over a table of channels and a table of archives kept in the
 * machine's audio state. Once the tables exist, a channel is given a clip from an archive entry,
 * and starting it only marks it with state 1. UpdateSoundChannels does the rest: it fills the
 * clip's buffer, starts it (state 2), counts finished plays down to state 0 and applies fades on a
 * 200 ms tick shared by the channels. SoundChannelsIdleMs gives the longest sleep before the next
 * update is due.
 */
#include <algorithm>

#include "audio/audio.h"
#include "audio/audio_state.h"
#include "vm/engine_texts.h"

namespace {

constexpr uint32_t kFadeTickMs = 200;

// Only the low byte of the number counts, so 257 means channel 1. Null when the table has no such
// channel, as after ReleaseSoundChannels.
SoundChannel* ChannelOf(Machine& m, uint32_t channel) {
    std::vector<SoundChannel>& channels = Audio(m).channels;
    uint32_t i = channel & 0xFF;
    return i < channels.size() ? &channels[i] : nullptr;
}

SoundChannel* LoadedChannel(Machine& m, uint32_t channel) {
    SoundChannel* c = ChannelOf(m, channel);
    return c && c->clip ? c : nullptr;
}

void Log(Machine& m, std::string_view ev, std::initializer_list<EventField> fields) {
    m.platform.log->Record(ev, fields);
}

int IndexOf(Machine& m, const SoundChannel& c) {
    return int(&c - Audio(m).channels.data());
}

void PlayCounted(Machine& m, SoundChannel& c, bool looping) {
    c.clip->PlayClip(looping);
    Log(m, "sound_start",
        {{"channel", IndexOf(m, c)},
         {"slot", int(c.slot)},
         {"entry", int(c.entry)},
         {"looping", looping ? 1 : 0}});
}

void StopLogged(Machine& m, SoundChannel& c) {
    c.clip->StopClip();
    Log(m, "sound_stop", {{"channel", IndexOf(m, c)}});
}

// The first fill of a new clip. A write that fails is retried once at the next
// update; only then is the player told, and the clip stays silent.
bool FillPending(Machine& m, SoundClip& clip) {
    if (!clip.TakeFill()) return false;
    if (clip.FillClip(clip.Samples(), true) || !clip.buffer) return false;
    if (clip.fillRetries > 0) {
        --clip.fillRetries;
        // TakeFill has already marked the clip as filled; back at 0, it hands out the fill again
        // at the next update. With one retry allowed, the second failure falls through to the
        // message.
        clip.filled = 0;
        return true;
    }
    ShowSoundError(m, texts::kDsLockFailed,
                   "a sound's samples could not be written into its sound device buffer "
                   "(tried twice); that sound stays silent");
    return false;
}

}  // namespace

bool CreateSoundChannels(Machine& m, uint8_t archiveCount, uint8_t channelCount) {
    AudioState& a = Audio(m);
    a.channels.clear();
    a.soundArchives.clear();
    a.soundArchives.resize(archiveCount == 0 ? 1 : archiveCount);
    a.channels.resize(channelCount == 0 ? 1 : channelCount);
    a.fadeDeadline = m.NowMs() + kFadeTickMs;
    a.tablesCreated = true;
    return true;
}

void ReleaseSoundChannels(Machine& m) {
    AudioState& a = Audio(m);
    a.channels.clear();  // each clip stops and frees its buffer
    for (Archive& archive : a.soundArchives) archive.Close();
    a.soundArchives.clear();
    a.tablesCreated = false;
}

bool OpenSoundArchive(Machine& m, uint8_t slot, std::string_view name) {
    std::vector<Archive>& archives = Audio(m).soundArchives;
    if (slot >= archives.size()) return false;
    Archive& archive = archives[slot];
    // Closed before the lookup, so a name that is not found leaves the slot without its old
    // archive.
    archive.Close();
    std::optional<std::string> path = m.GamePath(name);
    if (!path || !archive.Open(m.platform.host->ReadFile(*path, name))) return false;
    archive.SetName(name);
    return true;
}

bool LoadChannel(Machine& m, uint32_t channel, uint32_t slot, uint16_t entry) {
    SoundChannel* c = ChannelOf(m, channel);
    uint32_t s = slot & 0xFF;
    std::vector<Archive>& archives = Audio(m).soundArchives;
    if (c == nullptr || s >= archives.size()) return false;
    if (c->clip) {
        if (c->clip->ClipStatus() != 0) Log(m, "sound_stop", {{"channel", IndexOf(m, *c)}});
        // The old clip goes first and the total is recorded again, so the budget check for the new
        // clip does not count it. If the new load fails, the channel stays empty.
        c->clip.reset();
        RecordClipMemory(m);
    }
    c->clip = LoadSoundClip(m, archives[s], entry);
    RecordClipMemory(m);
    if (m.memory.Refused()) m.Say("a sound was not loaded: " + m.memory.RefusalLine());
    if (!c->clip) return false;
    c->slot = uint8_t(s);
    c->entry = entry;
    // Volume and pan belong to the channel and outlive its clips: a value set earlier, even while
    // the channel was empty, is applied to the new clip.
    if (c->volume != kChannelValueUnset) c->clip->SetClipVolume(c->volume);
    if (c->pan != kChannelValueUnset) c->clip->SetClipPan(c->pan);
    return true;
}

bool StartChannel(Machine& m, uint32_t channel, uint16_t plays) {
    SoundChannel* c = LoadedChannel(m, channel);
    if (c == nullptr) return false;
    c->clip->StopClip();
    c->state = 1;
    c->plays = plays;
    // A fade left over from the previous run is dropped here, or it would go on to silence and
    // stop the new one.
    c->fadeMode = 0;
    return true;
}

bool LoadAndStartChannel(Machine& m, uint32_t channel, uint32_t slot, uint16_t entry,
                         uint16_t plays) {
    return LoadChannel(m, channel, slot, entry) && StartChannel(m, channel, plays);
}

void StopChannelMuted(Machine& m, uint32_t channel) {
    SoundChannel* c = LoadedChannel(m, channel);
    if (c == nullptr) return;
    c->fadeMode = 2;
    // The clip is silent at once but runs on until the second fade tick, about 200 to 400 ms later
    // when updates come promptly.
    c->fadeValue = 2;
    c->clip->SetClipVolume(-10000);
}

bool FadeOutChannel(Machine& m, uint32_t channel, uint16_t step) {
    SoundChannel* c = LoadedChannel(m, channel);
    if (c == nullptr) return false;
    c->fadeMode = 1;
    c->fadeValue = step;
    return true;
}

uint32_t ChannelStatus(Machine& m, uint32_t channel) {
    SoundChannel* c = LoadedChannel(m, channel);
    return c ? c->clip->ClipStatus() : 0;
}

bool SetChannelVolume(Machine& m, uint32_t channel, int32_t volume) {
    SoundChannel* c = ChannelOf(m, channel);
    if (c == nullptr) return false;
    // Kept as given, for clips loaded later; the clamping happens in the clip.
    c->volume = volume;
    if (c->clip) c->clip->SetClipVolume(volume);
    return true;
}

bool SetChannelPan(Machine& m, uint32_t channel, int32_t pan) {
    SoundChannel* c = ChannelOf(m, channel);
    if (c == nullptr) return false;
    c->pan = pan;
    if (c->clip) c->clip->SetClipPan(pan);
    return true;
}

void UpdateSoundChannels(Machine& m) {
    AudioState& a = Audio(m);
    if (!a.tablesCreated) return;
    uint32_t now = m.NowMs();
    bool tick = HasReached(now, a.fadeDeadline);
    // Counted from now, not from the old deadline, so a long pause brings one tick and not a burst
    // of missed ones.
    if (tick) a.fadeDeadline = now + kFadeTickMs;
    for (SoundChannel& c : a.channels) {
        if (!c.clip) continue;
        SoundClip& clip = *c.clip;
        // While a failed first fill waits for its retry the clip does not start:
        // it would only play the empty buffer.
        if (FillPending(m, clip)) continue;
        if (c.state == 1) {
            PlayCounted(m, c, c.plays == 0);
            c.state = 2;
        }
        if (c.state != 2) continue;
        if (clip.ClipStatus() == 0) {
            // With plays at 2, the first end leaves 1 and plays again, the second leaves 0 and
            // ends the channel. A looping channel has 0 from the start, which the test keeps from
            // being counted down.
            if (c.plays != 0) --c.plays;
            if (c.plays != 0) {
                PlayCounted(m, c, false);
            } else {
                c.state = 0;
                Log(m, "sound_end", {{"channel", IndexOf(m, c)}});
            }
        }
        if (!tick) continue;
        if (c.fadeMode == 1) {
            int32_t v = clip.ClipVolume();
            if (v != -10000) {
                // From volume 0 with a step of 3000, the ticks give -3000, -6000, -9000 and,
                // clamped, -10000; the fifth tick finds -10000 and stops the clip.
                clip.SetClipVolume(std::max(v - int32_t(c.fadeValue), -10000));
            } else {
                StopLogged(m, c);
                c.fadeMode = 0;
            }
        } else if (c.fadeMode == 2) {
            if (c.fadeValue != 0) --c.fadeValue;
            if (c.fadeValue == 0) {
                StopLogged(m, c);
                c.fadeMode = 0;
            }
        }
    }
}

uint32_t SoundChannelsIdleMs(Machine& m, uint32_t cap) {
    AudioState& a = Audio(m);
    if (!a.tablesCreated) return cap;
    // A clip's end (and its next play) is noticed by polling: while one plays,
    // the channels are updated every few milliseconds.
    constexpr uint32_t kPlayingPollMs = 5;
    uint32_t sleep = cap;
    for (const SoundChannel& c : a.channels) {
        if (!c.clip) continue;
        if (c.state == 1) return 1;  // starts at the next update
        if (c.state == 2) sleep = std::min(sleep, kPlayingPollMs);
        if (c.fadeMode != 0) {
            // The signed difference makes a deadline already passed negative: 1000 minus 1100 is
            // -100, which becomes a wait of 1 ms instead of a huge unsigned number.
            const int32_t left = int32_t(a.fadeDeadline - m.NowMs());
            sleep = std::min(sleep, uint32_t(std::max(left, 1)));
        }
    }
    return std::max<uint32_t>(sleep, 1);
}
