#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

// The headless run's time. The millisecond counter reads `start` during start-up;
// every frame adds `step` as it begins (BeginFrame), so the first frame runs at
// start + step. "Since the start" counts from the first frame's clock value: the
// input file's times, --max-time, --screenshot-at and the event log's "t" all use
// that zero, and before the first frame the run is at 0. The local time is
// `localAtStart` (--now) plus the virtual milliseconds since that same zero.
class VirtualClock final : public Clock {
public:
    VirtualClock(uint32_t start, uint32_t step, LocalTime localAtStart);

    uint32_t NowMs() override { return now_; }
    LocalTime Local() override;

    // Starts the next frame: the counter moves on by the step (wrapping at 2^32).
    void BeginFrame();
    uint64_t FramesBegun() const { return frames_; }
    // Virtual milliseconds since the first frame's clock; 0 before the first frame.
    // Counted in 64 bits, so the 2^32 wrap of the counter does not reset it.
    uint64_t Elapsed() const { return elapsed_; }
    uint32_t Step() const { return step_; }
    // A clock that follows real time (the web page's): the next frame's step.
    void SetStep(uint32_t step) { step_ = step; }

private:
    uint32_t now_;
    uint32_t step_;
    uint64_t frames_ = 0;
    uint64_t elapsed_ = 0;
    int64_t localSeconds_;  // --now as seconds since 1970-01-01 00:00:00 (no time zone)
};

// --max-frames and --max-time: the run ends as if the window had been closed.
struct RunLimits {
    std::optional<uint64_t> maxFrames;
    std::optional<uint64_t> maxTime;
    // After a frame: true when that frame was the last one. The last frame under
    // --max-time is the first whose clock has reached MS since the start.
    bool Reached(uint64_t framesRun, uint64_t elapsed) const {
        return (maxFrames && framesRun >= *maxFrames) || (maxTime && elapsed >= *maxTime);
    }
};

// "YYYY-MM-DD HH:MM:SS" (a real calendar date, 24-hour time). The weekday is
// computed. False for anything else.
bool ParseLocalTime(std::string_view text, LocalTime& out);

// Calendar arithmetic on local times without a time zone (no daylight saving):
// seconds since 1970-01-01 00:00:00 and back, the weekday included.
int64_t LocalTimeToSeconds(const LocalTime& t);
LocalTime SecondsToLocalTime(int64_t seconds);
