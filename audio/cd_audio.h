#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CdPlayer;
struct Machine;

// The music CD: one track at a time with a repeat count, restarted from the
// completion notice. Each device command of the original maps to one CdPlayer call.
class CdAudio {
public:
    enum class Command { Open, Set, Play, Stop, Close, Status };

    CdAudio(Machine& m, std::string_view discLabel);
    ~CdAudio();
    CdAudio(const CdAudio&) = delete;
    CdAudio& operator=(const CdAudio&) = delete;

    void OpenCd();
    void CloseCd();
    bool SendCdCommand(Command kind);
    void PlayTrack(uint8_t track, uint16_t repeat);
    void StopTrack();
    bool IsTrackPlaying();
    void OnPlayFinished(uint32_t deviceId);

    uint32_t deviceId = 0;
    uint8_t track = 255;
    bool isOpen = false;
    int trackCount = 0;
    uint16_t repeats = 0;
    std::string label;

private:
    // The English line of a failed device command: what was asked and why it failed.
    std::string CdFailureLine(Command kind) const;
    Machine& m_;
    CdPlayer* player_;
};
