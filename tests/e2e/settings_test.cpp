// Settings kept from one run to the next, the local date and time and the
// stopwatch, as scripts run by the headless engine see them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// Joins each logged box into one "caption=text" string, in log order, so a test can compare a
// whole run's output with a single vector; a missing, extra or reordered box then fails the
// comparison.
std::vector<std::string> BoxTexts(const RunResult& r) {
    std::vector<std::string> out;
    for (const LoggedEvent& e : r.All("messagebox"))
        out.push_back(e.Str("caption") + "=" + e.Str("text"));
    return out;
}

// What a second run reads back of the first run's values.
const char* kReadBack = R"(
        SelectRegistryKey "Game"
        AssignText s1, "unchanged"
        ReadRegistryString "Name", s1
        ShowValueBox "name", s1
        ReadRegistryNumber "Score", g1
        ShowValueBox "score", g1
        CreateWorkBlock 1, 8
        ReadRegistryBinary "Blob", 1, 0, 8
        ReadBlockDword 1, 0, g2
        ShowValueBox "blob0", g2
        ReadBlockDword 1, 4, g3
        ShowValueBox "blob1", g3
        ReadRegistryNumber "Missing", g4
        ShowValueBox "missing", g4
        EndAllTasks
)";

// The name holds a quote and a percent sign, the two characters the settings file has to escape.
// The dwords 0x04030201 and -2 have distinct bytes, so the stored blob shows byte order and sign:
// 01 02 03 04, then fe ff ff ff.
const char* kWrite = R"(
        SelectRegistryKey "Game"
        AssignText s1, "Taro \"T\" 100%"
        WriteRegistryString "Name", s1
        WriteRegistryNumber "Score", 123456
        CreateWorkBlock 1, 8
        WriteBlockDword 1, 0, 0x04030201
        WriteBlockDword 1, 4, -2
        WriteRegistryBinary "Blob", 1, 0, 8
        EndAllTasks
)";

TEST(Settings, ValuesWrittenInOneRunAreReadInTheNext) {
    GameFolder game("settings_roundtrip");
    game.AddScripts({kWrite});
    RunResult first = game.Run();
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    std::vector<LoggedEvent> writes = first.All("registry_write");
    // Must be an ASSERT: the lines below index the vector up to 2.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].Str("key"), "Software\\Ovra\\Game");
    EXPECT_EQ(writes[0].Str("name"), "Name");
    // The log keeps the order of the script's writes, so Blob comes last here although the file
    // lists it first.
    EXPECT_EQ(writes[2].Str("name"), "Blob");

    // The store is a text file a player can read: one key, the three values in name order.
    std::string file = game.ReadFile("config/game.reg");
    EXPECT_NE(file.find("\n[Software\\Ovra\\Game]\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Blob\"=hex:01,02,03,04,fe,ff,ff,ff\n"), std::string::npos) << file;
    // The percent sign is escaped as well as the quote (%25 and %22); otherwise a literal "%22" in
    // a value could not be told from an escaped quote.
    EXPECT_NE(file.find("\"Name\"=sz:\"Taro %22T%22 100%25\"\n"), std::string::npos) << file;
    // 123456 is 0x1e240, padded to eight hex digits.
    EXPECT_NE(file.find("\"Score\"=dword:0001e240\n"), std::string::npos) << file;
    EXPECT_LT(file.find("\"Blob\""), file.find("\"Name\""));
    EXPECT_LT(file.find("\"Name\""), file.find("\"Score\""));

    // The same folder is used again, so the config/game.reg left by the first run is what this
    // script reads.
    game.AddScripts({kReadBack});
    RunResult second = game.Run();
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    // 67305985 is 0x04030201 read back from the blob's first four bytes. The second dword comes
    // back as -2, so block reads are signed, and a number that was never written reads as 0.
    EXPECT_EQ(BoxTexts(second),
              (std::vector<std::string>{"name=Taro \"T\" 100%", "score=123456", "blob0=67305985",
                                        "blob1=-2", "missing=0"}));
    EXPECT_TRUE(second.All("registry_write").empty());
    EXPECT_EQ(game.ReadFile("config/game.reg"), file) << "reading changed the file";
}

TEST(Settings, ADamagedFileIsMovedAsideAndTheGameStartsEmpty) {
    GameFolder game("settings_corrupt");
    // Two well-formed lines come before the broken third one. Had the parser kept what it read
    // before the error, the script would show score=42 (0x2a).
    const std::string damaged =
        "[Software\\Ovra\\Game]\n\"Score\"=dword:0000002a\nthis is no value line\n";
    game.WriteFile("config/game.reg", damaged);
    // Puts a write in place of the closing EndAllTasks (11 characters) and then ends the script.
    // The reads therefore still see the state at start-up, and the write makes the engine create a
    // new file. The position is found in one temporary copy and used in another, which works
    // because both hold the same text.
    game.AddScripts(
        {std::string(kReadBack).replace(std::string(kReadBack).find("EndAllTasks"), 11, R"(
        WriteRegistryNumber "Score", 7
        EndAllTasks)")});
    RunResult r = game.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Not even the readable line before the damage is taken.
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"name=unchanged", "score=0", "blob0=0",
                                                     "blob1=0", "missing=0"}));
    EXPECT_NE(r.stderrText.find("game.reg is damaged (line 3"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("empty settings"), std::string::npos) << r.stderrText;
    // The end of the moved file's name is not fixed, so it is looked up by its prefix.
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(game.Path("config")))
        if (e.path().filename().string().starts_with("game.reg.corrupt-"))
            aside.push_back(e.path());
    // Exactly one file may be moved aside; the checks below also need element 0 to exist.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(r.stderrText.find(aside[0].filename().string()), std::string::npos) << r.stderrText;
    // The damaged file is kept byte for byte, so nothing the player had is lost.
    EXPECT_EQ(game.ReadFile("config/" + aside[0].filename().string()), damaged);
    // The new file holds only what this run wrote.
    std::string now = game.ReadFile("config/game.reg");
    EXPECT_NE(now.find("\"Score\"=dword:00000007\n"), std::string::npos) << now;
    EXPECT_EQ(now.find("=dword:0000002a"), std::string::npos) << now;
}

// Wait 3000 at a 10 ms step goes on after 3020 ms, so 23:59:58 becomes 00:00:01 and the
// milliseconds cannot tip the reading into another second.
TEST(Settings, DateAndTimeFollowNowAndTheVirtualClock) {
    GameFolder game("settings_date");
    game.AddScripts({R"(
        GetDate g0, g1, g2
        GetTime g3, g4, g5
        ShowValueBox "date", g0
        ShowValueBox "date", g1
        ShowValueBox "date", g2
        ShowValueBox "time", g3
        ShowValueBox "time", g4
        ShowValueBox "time", g5
        Wait 3000
        GetDate g0, g1, g2
        GetTime g3, g4, g5
        ShowValueBox "date", g0
        ShowValueBox "date", g1
        ShowValueBox "date", g2
        ShowValueBox "time", g3
        ShowValueBox "time", g4
        ShowValueBox "time", g5
        GetDate g0, 0x00000005, g2
        EndAllTasks
)"});
    RunResult r = game.Run({"--now", "2024-02-29 23:59:58"});
    ASSERT_EQ(r.exitCode, 2) << r.stderrText;  // the last GetDate's script error
    std::vector<std::string> boxes = BoxTexts(r);
    // A leap day's last seconds, then three seconds later the first of March.
    std::vector<std::string> expected{"date=2024", "date=2",  "date=29",   "time=23",
                                      "time=59",   "time=58", "date=2024", "date=3",
                                      "date=1",    "time=0",  "time=0",    "time=1"};
    // Guards the range below: begin() plus expected.size() must not pass the end of boxes.
    ASSERT_GE(boxes.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + long(expected.size())),
              expected);
    // A target that is no variable is the variable error, after the other two were stored.
    ASSERT_EQ(boxes.size(), expected.size() + 1);
    EXPECT_EQ(r.All("messagebox").back().Str("caption"), "SCI System Data Error");
}

// With a clock step of `step` ms a frame: `Wait n` wakes at the first frame
// strictly more than n ms after it began and the task goes on one frame later;
// WaitStopwatch goes on in the first frame at least n ms after the start.
uint32_t AfterWait(uint32_t n, uint32_t step) {
    // For n = 500 and step 7: 500 / 7 = 71, the first frame past 500 is 72 * 7 = 504, and one more
    // frame gives 511. With step 10, frame 500 is not strictly later, so the result is 520.
    return (n / step + 2) * step;
}
uint32_t AfterWaitStopwatch(uint32_t n, uint32_t step) {
    // Rounds n up to a whole number of steps: 1000 stays 1000 at step 10, and becomes 1001 at step
    // 7 and 1023 at step 33.
    return (n + step - 1) / step * step;
}

// A 32-bit millisecond clock wraps at 4294967296. The starts near the top reach that 296 or 306 ms
// later, inside the first Wait 500, so the elapsed time must come from unsigned subtraction or its
// equivalent. The rows starting at 1000000 run the same script without a wrap.
TEST(Settings, TheStopwatchCountsVirtualTimeAcrossTheClockWrap) {
    struct Row {
        uint32_t start, step;
    } rows[] = {
        {1000000, 10}, {1000000, 7}, {4294967000u, 10}, {4294967000u, 7}, {4294966990u, 33}};
    for (const Row& row : rows) {
        std::string name =
            "settings_stopwatch_" + std::to_string(row.start) + "_" + std::to_string(row.step);
        GameFolder game(name);
        // Each measurement restarts the stopwatch, so the three readings do not add up. A negative
        // target has already passed, so WaitStopwatch -5 goes on in the same frame and reads 0.
        game.AddScripts({R"(
        StartStopwatch
        Wait 500
        ReadStopwatch g0
        ShowValueBox "sw", g0
        StartStopwatch
        WaitStopwatch 1000
        ReadStopwatch g1
        ShowValueBox "sw", g1
        StartStopwatch
        WaitStopwatch -5
        ReadStopwatch g2
        ShowValueBox "sw", g2
        EndAllTasks
)"});
        RunResult r = game.Run(
            {"--clock-start", std::to_string(row.start), "--clock-step", std::to_string(row.step)});
        ASSERT_EQ(r.exitCode, 0) << name << r.stderrText;
        EXPECT_EQ(BoxTexts(r),
                  (std::vector<std::string>{
                      "sw=" + std::to_string(AfterWait(500, row.step)),
                      "sw=" + std::to_string(AfterWaitStopwatch(1000, row.step)), "sw=0"}))
            << name;
    }
}

TEST(Settings, AWineRegistryFileIsImportedForTheScripts) {
    GameFolder game("settings_wine");
    // The other key comes first and also has a Name, so a reader that ignores key headers would be
    // noticed. The blob runs over two lines through a trailing backslash, and \x3042 is a Unicode
    // escape for あ.
    game.WriteFile("user.reg",
                   "WINE REGISTRY Version 2\n"
                   ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
                   "\n"
                   "[Software\\\\Other] 1700000000\n"
                   "\"Name\"=\"not ours\"\n"
                   "\n"
                   "[Software\\\\Ovra\\\\Game] 1700000000\n"
                   "#time=1d9f\n"
                   "\"Name\"=\"\\x3042 Hanako\"\n"
                   "\"Score\"=dword:0000002a\n"
                   "\"Blob\"=hex:0a,0b,0c,0d,\\\n"
                   "  0e,0f,10,01\n");
    game.AddScripts({kReadBack});
    RunResult r = game.Run({"--import-reg", game.Path("user.reg").string(), "--codepage", "932"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Name, Score and Blob of the game's key make three; the other key's Name and the #time line
    // are not counted.
    EXPECT_NE(r.stderrText.find("imported 3 settings"), std::string::npos) << r.stderrText;
    // The Unicode text reached the script in the game's code page and comes back as the same
    // character.
    EXPECT_EQ(BoxTexts(r),
              (std::vector<std::string>{"name=あ Hanako", "score=42", "blob0=218893066",
                                        "blob1=17829646", "missing=0"}));
    std::string file = game.ReadFile("config/game.reg");
    EXPECT_EQ(file.find("Other"), std::string::npos) << "a key outside the engine's was imported";
}

TEST(Settings, ABrokenWineFileStopsTheStartWithAReason) {
    GameFolder game("settings_wine_broken");
    // The header is REGEDIT4 and not the Wine line used in the test above, so the import must
    // refuse the file.
    game.WriteFile("user.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Ovra\\Game]\n");
    game.AddScripts({kReadBack});
    RunResult r = game.Run({"--import-reg", game.Path("user.reg").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("vomarin: "), std::string::npos);
    // No box at all: the script, which would show five, never ran.
    EXPECT_TRUE(r.All("messagebox").empty());
}

}  // namespace
