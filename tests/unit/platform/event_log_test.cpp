/*
 * Checks the event log from the text up: how a string is escaped for JSON, how an event becomes
 * one line, and how lines reach a file stamped with the time of a VirtualClock. The formatting
 * tests need no file or clock, while the file test steps a clock by hand and reads the log back
 * before closing it. A path that cannot be created must give no log and a message naming that
 * path.
 */
#include "platform/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/replay/json_escape.h"
#include "platform/replay/json_event_log.h"
#include "platform/replay/virtual_clock.h"

namespace {

TEST(EventLog, JsonEscape) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // Each byte that is not part of valid UTF-8 becomes its own U+FFFD, so the cut sequence E4 B8
    // gives two of them. The nul case passes a length, since a plain literal would end at the zero
    // byte.
    for (const auto& c : std::initializer_list<Case>{
             {"plain", "abc", "abc"},
             {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
             {"newline tab", "a\nb\tc\r", "a\\u000ab\\u0009c\\u000d"},
             {"nul", std::string("a\0b", 3), "a\\u0000b"},
             {"escape and delete", "\x1b\x7f", "\\u001b\\u007f"},
             {"utf-8 kept", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
             {"stray byte replaced",
              "a\xFF"
              "b",
              "a\xEF\xBF\xBD"
              "b"},
             {"cut sequence replaced", "a\xE4\xB8", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
             {"overlong replaced", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
             {"surrogate replaced", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
         })
        EXPECT_EQ(JsonEscape(c.in), c.out) << c.name;
}

TEST(EventLog, FormatKeepsFieldOrderAndTypes) {
    EXPECT_EQ(FormatEvent(1234, "messagebox",
                          {{"caption", "Err\"or"}, {"flags", 16}, {"answer", int64_t(-1)}}),
              "{\"t\":1234,\"ev\":\"messagebox\",\"caption\":\"Err\\\"or\",\"flags\":16,"
              "\"answer\":-1}");
    EXPECT_EQ(FormatEvent(0, "exit", {}), "{\"t\":0,\"ev\":\"exit\"}");
}

TEST(EventLog, FileGetsOneFlushedLinePerEventWithVirtualTime) {
    auto path = std::filesystem::temp_directory_path() /
                ("vomarin_events_" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");
    VirtualClock clock(1000000, 10, LocalTime{});
    std::string error;
    auto log = JsonEventLog::Open(path.string(), &clock, error);
    ASSERT_TRUE(log) << error;
    log->Record("title", {{"text", "a"}});
    // The first BeginFrame leaves the clock at its start and each later one adds the step of 10,
    // so three calls give 20. The start value 1000000 is not part of the logged time.
    clock.BeginFrame();
    clock.BeginFrame();
    clock.BeginFrame();
    log->Record("exit", {{"code", 0}});
    // Read while the log is still open: every line must already be on disk.
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(),
              "{\"t\":0,\"ev\":\"title\",\"text\":\"a\"}\n{\"t\":20,\"ev\":\"exit\",\"code\":0}\n");
    log.reset();
    std::filesystem::remove(path);
}

TEST(EventLog, UncreatableFileIsAnError) {
    std::string error;
    auto log = JsonEventLog::Open("/nonexistent-dir/x/events.jsonl", nullptr, error);
    EXPECT_FALSE(log);
    EXPECT_NE(error.find("/nonexistent-dir/x/events.jsonl"), std::string::npos) << error;
}

}  // namespace
