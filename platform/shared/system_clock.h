#pragma once
#include "platform/clock.h"

// The desktop's clock: milliseconds since the machine booted, as timeGetTime
// counts them (so the counter wraps after about 49.7 days of uptime, as scripts
// have always seen it), and the local time of the system's time zone.
class SystemClock final : public Clock {
public:
    uint32_t NowMs() override;
    LocalTime Local() override;
};

// The system's local time now (localtime_r).
LocalTime SystemLocalTime();
// The local time of a moment given as seconds since 1970 (UTC).
LocalTime SystemLocalTimeOf(int64_t unixSeconds);
