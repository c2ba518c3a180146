/*
 * Checks the real clock against a short sleep, and the local time against the ranges of a
 * calendar.
 */
#include "platform/shared/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(SystemClock, CountsMilliseconds) {
    SystemClock clock;
    uint32_t before = clock.NowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    uint32_t passed = clock.NowMs() - before;  // wrap-safe difference
    EXPECT_GE(passed, 30u);
    // The sleep may last longer than asked on a busy machine, so the upper bound is generous and
    // only catches a wrong unit.
    EXPECT_LT(passed, 5000u);
}

TEST(SystemClock, LocalTimeIsACalendarTime) {
    LocalTime t = SystemClock().Local();
    EXPECT_GE(t.year, 2000);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12) << t.month;
    EXPECT_TRUE(t.day >= 1 && t.day <= 31) << t.day;
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23) << t.hour;
    EXPECT_TRUE(t.second >= 0 && t.second <= 59) << t.second;
    EXPECT_TRUE(t.weekday >= 0 && t.weekday <= 6) << t.weekday;
}

}  // namespace
