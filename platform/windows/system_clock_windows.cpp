// The desktop's clock on Windows: the system's own millisecond counter since
// boot (which wraps after about 49.7 days, as scripts have always seen it) and
// the local time of the system's time zone.
#include <windows.h>

#include "platform/shared/system_clock.h"

uint32_t SystemClock::NowMs() {
    return uint32_t(GetTickCount64());
}

LocalTime SystemClock::Local() {
    return SystemLocalTime();
}

namespace {

LocalTime FromSystemTime(const SYSTEMTIME& now) {
    LocalTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond > 59 ? 59 : now.wSecond;
    t.weekday = now.wDayOfWeek;
    return t;
}

}  // namespace

LocalTime SystemLocalTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FromSystemTime(now);
}

LocalTime SystemLocalTimeOf(int64_t unixSeconds) {
    // FILETIME counts 100 ns from 1601-01-01 (UTC).
    uint64_t ticks = uint64_t(unixSeconds + 11644473600LL) * 10000000ull;
    FILETIME utc{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
    SYSTEMTIME universal{}, local{};
    if (!FileTimeToSystemTime(&utc, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return LocalTime{};
    return FromSystemTime(local);
}
