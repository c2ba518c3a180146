/*
 * Drives a clock that moves only when BeginFrame is called, so that time in a run depends on the
 * frame count alone. The millisecond counter wraps at 32 bits, while the elapsed time and the
 * local date derived from it do not. Date parsing and the limits that end a run are checked as
 * well.
 */
#include "platform/replay/virtual_clock.h"

#include <gtest/gtest.h>

namespace {

// A text that fails to parse is reported, but the test goes on with whatever the parser left.
LocalTime At(const char* text) {
    LocalTime t;
    EXPECT_TRUE(ParseLocalTime(text, t)) << text;
    return t;
}

TEST(VirtualClock, StartUpReadsTheStartAndEachFrameAddsTheStep) {
    // The arguments are the counter's start, the step per frame in milliseconds, and the local
    // time at the start.
    VirtualClock clock(1000000, 10, LocalTime{});
    EXPECT_EQ(clock.NowMs(), 1000000u);
    EXPECT_EQ(clock.Elapsed(), 0u);
    clock.BeginFrame();  // the first frame is the zero of "since the start"
    EXPECT_EQ(clock.NowMs(), 1000010u);
    EXPECT_EQ(clock.Elapsed(), 0u);
    clock.BeginFrame();
    clock.BeginFrame();
    EXPECT_EQ(clock.NowMs(), 1000030u);
    EXPECT_EQ(clock.Elapsed(), 20u);
    EXPECT_EQ(clock.FramesBegun(), 3u);
}

TEST(VirtualClock, CounterWrapsButElapsedKeepsCounting) {
    VirtualClock clock(4294967290u, 7, LocalTime{});
    clock.BeginFrame();  // 4294967297 -> 1
    EXPECT_EQ(clock.NowMs(), 1u);
    uint32_t first = clock.NowMs();
    clock.BeginFrame();
    EXPECT_EQ(clock.NowMs(), 8u);
    EXPECT_EQ(clock.Elapsed(), 7u);
    // A deadline armed before the wrap is reached after it.
    uint32_t deadline = 4294967290u + 10;
    // The deadline wraps as well: 4294967290 + 10 becomes 4, and the counter stands at 8.
    EXPECT_TRUE(HasReached(clock.NowMs(), deadline));
    // Unsigned subtraction gives the right distance across a wrap.
    EXPECT_EQ(uint32_t(clock.NowMs() - first), uint32_t(clock.Elapsed()));
}

// The first frame is time zero, so n frames add n - 1 steps: three frames of 500 ms make one
// second, and 61 frames of a minute make one hour. A single step of 999 ms does not yet change the
// second.
TEST(VirtualClock, LocalTimeAdvancesFromNowWithTheVirtualClock) {
    struct Case {
        const char* now;
        uint32_t step;
        int frames;
        const char* expected;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"2024-02-28 23:59:59", 500, 3, "2024-02-29 00:00:00"},   // leap day
             {"2023-02-28 23:59:59", 1000, 2, "2023-03-01 00:00:00"},  // no leap day
             {"1999-12-31 23:59:59", 1000, 2, "2000-01-01 00:00:00"},
             {"2001-01-01 00:00:00", 999, 2, "2001-01-01 00:00:00"},  // whole seconds only
             {"2001-01-01 00:00:00", 60000, 61, "2001-01-01 01:00:00"},
         }) {
        // This start is 296 ms before the wrap, so the counter wraps in every row.
        VirtualClock clock(4294967000u, c.step, At(c.now));
        for (int i = 0; i < c.frames; ++i) clock.BeginFrame();
        LocalTime got = clock.Local(), want = At(c.expected);
        EXPECT_EQ(LocalTimeToSeconds(got), LocalTimeToSeconds(want)) << c.now << " + " << c.frames;
        EXPECT_EQ(got.weekday, want.weekday) << c.now;
    }
}

TEST(VirtualClock, LocalTimeSurvivesTheCounterWrap) {
    // 50 days of frames of one hour each: the counter wraps, the date does not.
    VirtualClock clock(1000000, 3600000, At("2020-01-01 00:00:00"));
    // One frame more than there are hours, because the first adds nothing. The 1200 hours are
    // 4320000000 ms, just over the 4294967296 at which the counter wraps.
    for (int i = 0; i < 50 * 24 + 1; ++i) clock.BeginFrame();
    LocalTime t = clock.Local();
    EXPECT_EQ(t.year, 2020);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 20);
    EXPECT_EQ(t.hour, 0);
}

// Weekdays count from Sunday as 0, so the Thursday 1970-01-01 is 4. Fields need their full number
// of digits, a space must separate date and time, and nothing may follow. Days are checked against
// the month and the leap year.
TEST(VirtualClock, ParseLocalTime) {
    struct Case {
        const char* text;
        bool ok;
        int weekday;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"1970-01-01 00:00:00", true, 4},
             {"2024-02-29 12:30:45", true, 4},
             {"2000-01-01 00:00:00", true, 6},
             {"2023-02-29 00:00:00", false, 0},
             {"2024-13-01 00:00:00", false, 0},
             {"2024-04-31 00:00:00", false, 0},
             {"2024-01-01 24:00:00", false, 0},
             {"2024-01-01 23:60:00", false, 0},
             {"2024-01-01 23:00:60", false, 0},
             {"2024-1-01 00:00:00", false, 0},
             {"2024-01-01T00:00:00", false, 0},
             {"2024-01-01 00:00:00 ", false, 0},
             {"", false, 0},
         }) {
        LocalTime t;
        EXPECT_EQ(ParseLocalTime(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t.weekday, c.weekday) << c.text;
        }
    }
}

// A limit is reached on equality, not one step later. A limit that is not set never ends the run,
// so with neither set it goes on.
TEST(RunLimits, LastFrameIsTheFirstToReachTheLimit) {
    RunLimits frames{3, std::nullopt};
    EXPECT_FALSE(frames.Reached(2, 1000));
    EXPECT_TRUE(frames.Reached(3, 0));
    RunLimits time{std::nullopt, 100};
    EXPECT_FALSE(time.Reached(10, 99));
    EXPECT_TRUE(time.Reached(11, 100));
    EXPECT_FALSE(RunLimits{}.Reached(1000000, 1000000));
}

}  // namespace
