/*
 * Keeps the run's virtual time and converts between calendar dates and seconds since 1970. The
 * clock holds its starting local time as seconds, and Local adds the elapsed time and converts
 * back, so midnight, month ends and leap years need no special handling. Parsing makes the same
 * round trip to fill in the weekday.
 */
#include "platform/replay/virtual_clock.h"

#include <charconv>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Day 0 gives year day 306 and mp 10, hence January 1.
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Rounds down for negative values too: -1 second falls on day -1 with 86399 seconds left, 23:59:59
// on 1969-12-31.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

int64_t LocalTimeToSeconds(const LocalTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalTime SecondsToLocalTime(int64_t seconds) {
    int64_t days = FloorDiv(seconds, 86400);
    int64_t rest = seconds - days * 86400;
    LocalTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    // Sunday is 0, so day 0 gives 4. The remainder can be as low as -6, and adding 11 keeps the
    // sum positive.
    t.weekday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

bool ParseLocalTime(std::string_view text, LocalTime& out) {
    // Fixed layout: digits at these places, the separators between.
    static constexpr std::string_view kLayout = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kLayout.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kLayout[i] == 'd' ? !digit : text[i] != kLayout[i]) return false;
    }
    auto field = [&](size_t at, size_t len) {
        int v = 0;
        std::from_chars(text.data() + at, text.data() + at + len, v);
        return v;
    };
    LocalTime t;
    t.year = field(0, 4);
    t.month = field(5, 2);
    t.day = field(8, 2);
    t.hour = field(11, 2);
    t.minute = field(14, 2);
    t.second = field(17, 2);
    // The month is checked before DaysInMonth uses it as an array index.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    out = SecondsToLocalTime(LocalTimeToSeconds(t));
    return true;
}

VirtualClock::VirtualClock(uint32_t start, uint32_t step, LocalTime localAtStart)
    : now_(start), step_(step), localSeconds_(LocalTimeToSeconds(localAtStart)) {}

void VirtualClock::BeginFrame() {
    now_ += step_;
    // The first frame is the zero point: with start 1000 and step 16 it runs at 1016 with 0
    // elapsed, the second at 1032 with 16.
    if (frames_ > 0) elapsed_ += step_;
    ++frames_;
}

LocalTime VirtualClock::Local() {
    return SecondsToLocalTime(localSeconds_ + int64_t(elapsed_ / 1000));
}
