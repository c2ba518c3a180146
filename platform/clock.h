#pragma once
#include <cstdint>

struct LocalTime {
    int year = 1970;  // four digits
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int hour = 0;     // 0-23
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
};

// The engine's millisecond counter (timeGetTime) and the local clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t NowMs() = 0;  // wraps after 2^32 ms
    virtual LocalTime Local() = 0;
};

// Wrap-safe deadline tests: a plain < between two clock values breaks at the wrap.
// "now is strictly later than deadline"
inline bool IsAfter(uint32_t now, uint32_t deadline) {
    return int32_t(now - deadline) > 0;
}
// "now has reached deadline"
inline bool HasReached(uint32_t now, uint32_t deadline) {
    return int32_t(now - deadline) >= 0;
}
// A deadline cleared to 0 by a rule counts as passed, whatever the clock says.
inline bool DeadlinePassed(uint32_t now, uint32_t deadline) {
    return deadline == 0 || HasReached(now, deadline);
}
