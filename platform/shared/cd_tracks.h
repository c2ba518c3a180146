#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cd_player.h"
#include "platform/shared/sound_mixer.h"

// The tracks of one disc as files. files[n - 1] is track n; an empty name is a
// data track (a number missing below the highest one found).
struct TrackList {
    std::string folder;
    std::vector<std::string> files;
};

// Where the tracks of a disc are looked for, in this order: `cdDir` (the
// --cd-dir option), <game>/cd/<label>/ when the game names a label,
// <game>/cd/, the game folder itself. The first folder with a track wins.
std::vector<std::string> TrackFolders(const std::string& cdDir, const std::string& gameDir,
                                      const std::string& label);
// A folder's tracks: playlist.txt (one file per line, an empty line or "-" for a
// data track) or files named trackNN, trackN, track_NN or track_N with an
// extension the installed decoder reads.
TrackList ScanTrackFolder(const std::string& folder);
TrackList FindTracks(const std::vector<std::string>& folders);
// The --list-tracks lines: the folder, then one line per track.
std::vector<std::string> DescribeTracks(const TrackList& tracks);
// The extensions the installed libsndfile can decode, of ogg, opus, flac, wav, mp3.
std::vector<std::string> SupportedTrackExtensions();

class TrackDecoder;

// MCI cdaudio over track files: each track is decoded in chunks, never loaded
// whole, and fed into the SoundMixer as its CD stream. Synchronous mode decodes
// inside Render (the headless backend on its virtual clock); threaded mode
// decodes on a worker thread into a ring buffer that the audio callback drains.
class CdTracks final : public CdPlayer, public MixerStream {
public:
    enum class Mode { Synchronous, Threaded };
    static constexpr uint32_t kDeviceId = 1;

    CdTracks(SoundMixer& mixer, Mode mode, std::string cdDir, std::string gameDir);
    ~CdTracks() override;
    CdTracks(const CdTracks&) = delete;
    CdTracks& operator=(const CdTracks&) = delete;

    bool Open(const std::string& label) override;
    bool Close() override;
    int TrackCount() override;
    bool IsAudioTrack(int track) override;
    bool Play(int track) override;
    bool Stop() override;
    bool IsPlaying() override;
    uint32_t DeviceId() override { return kDeviceId; }
    uint64_t FramesPlayed() override;
    bool PlayFrom(int track, uint64_t frames) override;

    size_t Pull(int16_t* out, size_t frames, uint64_t firstFrame) override;

    // On the engine thread: posts the completion notice of every track that has
    // ended since the last call (the app turns it into MM_MCINOTIFY).
    void DeliverNotices();
    std::function<void(uint32_t deviceId)> onComplete;
    // The output frame at which the last completed track ended.
    uint64_t LastCompletionFrame() const;
    const TrackList& Tracks() const { return tracks_; }

private:
    void Worker();
    void ResetLocked();

    SoundMixer& mixer_;
    Mode mode_;
    std::string cdDir_, gameDir_;
    TrackList tracks_;
    bool open_ = false;

    std::mutex decodeLock_;  // the decoder; taken before lock_
    std::unique_ptr<TrackDecoder> decoder_;

    mutable std::mutex lock_;  // everything below
    std::condition_variable wake_;
    bool active_ = false;  // a track is playing, up to its last frame
    bool ended_ = false;   // the decoder has given its last frame
    uint64_t generation_ = 0;
    std::vector<int16_t> ring_;
    size_t ringRead_ = 0, ringFill_ = 0;
    std::vector<uint64_t> notices_;
    uint64_t lastCompletion_ = 0;
    uint64_t played_ = 0;  // output frames of the current track delivered so far
    bool quit_ = false;
    std::thread worker_;
};
