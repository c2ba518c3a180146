#pragma once
#include <cstdint>
#include <functional>
#include <string>

// MCI cdaudio over audio files ripped from the disc.
class CdPlayer {
public:
    virtual ~CdPlayer() = default;
    // Opens the disc with this volume label (empty: the first disc found).
    virtual bool Open(const std::string& label) = 0;
    virtual bool Close() = 0;  // false when the device refused to close
    virtual int TrackCount() = 0;
    virtual bool IsAudioTrack(int track) = 0;
    // Plays track from its start to the start of the next (the last to the end);
    // at the end the completion notice (MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL) is
    // posted to the window with the device id.
    virtual bool Play(int track) = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual uint32_t DeviceId() = 0;
    // Output frames (44100 Hz) of the current track played so far, and a play
    // that starts that many frames into the track: a snapshot resumes the
    // music where it was. A player without them reports 0 and starts at the top.
    virtual uint64_t FramesPlayed() { return 0; }
    virtual bool PlayFrom(int track, uint64_t frames) {
        (void)frames;
        return Play(track);
    }
};
