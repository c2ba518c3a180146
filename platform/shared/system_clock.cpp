#include "platform/shared/system_clock.h"

#include <time.h>

uint32_t SystemClock::NowMs() {
    timespec ts{};
    // Boot time keeps counting while the machine sleeps, like the Windows counter.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

LocalTime SystemClock::Local() {
    return SystemLocalTime();
}

LocalTime SystemLocalTime() {
    return SystemLocalTimeOf(int64_t(time(nullptr)));
}

LocalTime SystemLocalTimeOf(int64_t unixSeconds) {
    time_t now = time_t(unixSeconds);
    tm parts{};
    LocalTime t;
    if (!localtime_r(&now, &parts)) return t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    // A leap second shows as :60; the engine's scripts expect 0-59.
    t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
    t.weekday = parts.tm_wday;
    return t;
}
