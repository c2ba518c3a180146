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

LocalTime SystemLocalTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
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
