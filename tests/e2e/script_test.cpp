// Whole scripts run by the headless engine: what a player or a save file sees.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/e2e.h"

namespace {

std::vector<std::string> BoxTexts(const RunResult& r) {
    std::vector<std::string> out;
    for (const LoggedEvent& e : r.All("messagebox")) out.push_back(e.Str("text"));
    return out;
}

TEST(Scripts, ArithmeticEdgesReachThePlayerClamped) {
    GameFolder game("script_arith");
    game.AddScripts({R"(
        AssignDifference g0, 200000000, -200000000
        ShowValueBox "a", g0
        Assign g1, 100000
        MultiplyBy g1, 100000
        ShowValueBox "b", g1
        Assign g2, -7
        DivideBy g2, 2
        ShowValueBox "c", g2
        Assign g3, -7
        ModuloBy g3, 2
        ShowValueBox "d", g3
        AssignText g4, "-2147483648"
        DivideBy g4, -1
        ShowValueBox "e", g4
        AddText g5, "-1"
        ShowValueBox "f", g5
        EndAllTasks
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"268435455", "268435455", "-3", "-1",
                                                     "268435455", "65535"}));
}

TEST(Scripts, TextsAndVariableExpansion) {
    GameFolder game("script_text");
    game.AddScripts({R"(
        Assign g3, 12
        AssignText s1, "Day #G03, 100## and #S20"
        ExpandTextVar s2, s1
        ShowValueBox "x", s2
        AssignText s3, "abcdef"
        MidText s3, 2, 3
        ShowValueBox "x", s3
        AssignText s4, "10"
        AssignText s5, "9"
        JumpIfLess s4, s5, texts_before
        ShowValueBox "x", -1
texts_before:
        JumpIfGreater s4, 9, numbers_after
        ShowValueBox "x", -2
numbers_after:
        GetDateText s6, 0
        ShowValueBox "x", s6
        GetTimeText s7, 1
        ShowValueBox "x", s7
        EndAllTasks
)"});
    // The engine's own date formats are Shift-JIS, as a game on code page 932 shows them.
    RunResult r = game.Run({"--now", "2001-03-05 07:08:09", "--codepage", "932"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"Day 12, 100# and #20", "cde", "2001/ 3/ 5",
                                                     " 7時 8分 9秒"}));
}

TEST(Scripts, AnUnknownCommandStopsEverythingWithTheErrorBox) {
    GameFolder game("script_error");
    game.AddScripts({R"(
        Assign g0, 1
        0x0A00
        ShowValueBox "never", 0
)"});
    RunResult r = game.Run();
    // The machine stops and the process says so: exit code 2, in the exit event too.
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.All("exit").empty());
    EXPECT_EQ(r.All("exit").back().Num("code"), 2);
    EXPECT_NE(r.stderrText.find("script error in task 0: an unknown command (0x0A00) in "
                                "scripts.arc entry 0 at offset 10 (0xa): command error"),
              std::string::npos)
        << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Str("caption"), "SCI System Data Error");
    EXPECT_EQ(boxes[0].Str("text"), "Task:0\nCommand:$a00\nOffset:$c\nOldCmd:$100\nコマンドエラー");
    EXPECT_EQ(boxes[0].Num("flags"), 16);
}

TEST(Scripts, AJumpPastTheBlockIsRefusedNotFollowed) {
    GameFolder game("script_jump_past");
    game.AddScripts({R"(
        Jump 100000
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("script error in task 0: no command can be read in scripts.arc "
                                "entry 0 at offset 100000 (0x186a0), reached after command Jump "
                                "(0x0010): system error: command pointer NULL"),
              std::string::npos)
        << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    // Five lines cut at 79 bytes, in the middle of the message's last word.
    EXPECT_EQ(
        boxes[0].Str("text"),
        "Task:0\nCommand:$10\nOffset:$186a0\nOldCmd:$0\nシステムエラー・コマンドポインターNU");
}

TEST(Scripts, SaveFilesRoundTripAndAFailedSaveKeepsThePreviousOne) {
    GameFolder game("script_save");
    game.AddScripts({R"(
        CreateWorkBlock 1, 8
        WriteBlockDword 1, 0, 1234
        WriteBlockDword 1, 4, -5
        WriteBlockFile 1, g0, "save1.dat"
        ShowValueBox "first", g0
        WriteBlockDword 1, 0, 99
        WriteBlockFile 1, g1, "SAVE1.DAT"
        ShowValueBox "second", g1
        ReadBlockFile 2, g2, "save1.dat"
        ReadBlockDword 2, 0, g3
        ReadBlockDword 2, 4, g4
        ShowValueBox "read", g3
        ShowValueBox "read", g4
        ReadBlockFile 3, g5, "missing.dat"
        ShowValueBox "missing", g5
        EndAllTasks
)"});
    // The second write of the same file (named with another case) fails as on a full disk.
    RunResult r = game.Run({}, "0 fail write save1.dat\nbox 1\nbox 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    // The failure is armed before the first frame, so it hits the first write.
    std::vector<std::string> texts = BoxTexts(r);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "ゲーム情報の保存に失敗しました。");
    auto boxes = r.All("messagebox");
    EXPECT_EQ(boxes[0].Str("caption"), "エラー");
    EXPECT_EQ(boxes[0].Num("flags"), 48);
    EXPECT_EQ(texts[1], "1");  // result 1 after the failed save
    EXPECT_EQ(texts[2], "0");  // the second save works; the file keeps the name it was made with
    EXPECT_EQ(texts[3], "99");
    EXPECT_EQ(texts[4], "-5");
    EXPECT_EQ(texts[5], "1");  // a missing file cannot be read
    std::string saved = game.ReadFile("SAVE1.DAT");
    ASSERT_EQ(saved.size(), 8u);
    EXPECT_EQ(uint8_t(saved[0]), 99);
}

TEST(Scripts, AFailedSaveLeavesTheOldFileAsItWas) {
    GameFolder game("script_save_keep");
    game.WriteFile("slot.dat", "OLDSAVE!");
    game.AddScripts({R"(
        CreateWorkBlock 1, 4
        WriteBlockFile 1, g0, "slot.dat"
        ShowValueBox "result", g0
        EndAllTasks
)"});
    RunResult r = game.Run({}, "0 fail write slot.dat\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"ゲーム情報の保存に失敗しました。", "1"}));
    EXPECT_EQ(game.ReadFile("slot.dat"), "OLDSAVE!");
    for (const auto& e : std::filesystem::directory_iterator(game.Dir()))
        EXPECT_EQ(e.path().filename().string().find("slot.dat."), std::string::npos)
            << "temporary file left behind: " << e.path();
}

TEST(Scripts, AFailedReadGivesWhatAMissingFileGives) {
    // Block 2 holds 7 before each read; slot.dat holds 42. The first read is the
    // one a `fail read` line arms; the second shows the failure was used up.
    const char* script = R"(
        CreateWorkBlock 2, 4
        WriteBlockDword 2, 0, 7
        ReadBlockFile 2, g0, "slot.dat"
        ReadBlockDword 2, 0, g1
        ShowValueBox "first", g0
        ShowValueBox "first", g1
        ReadBlockFile 2, g2, "slot.dat"
        ReadBlockDword 2, 0, g3
        ShowValueBox "second", g2
        ShowValueBox "second", g3
        EndAllTasks
)";
    struct Row {
        const char* name;
        bool fileExists;
        const char* input;
        std::vector<std::string> texts;  // result and value of each read
    };
    const Row rows[] = {
        {"read", true, "", {"0", "42", "0", "42"}},
        {"missing", false, "", {"1", "7", "1", "7"}},
        {"fail_read", true, "0 fail read SLOT.DAT\n", {"1", "7", "0", "42"}},
        {"fail_read_other_name", true, "0 fail read other.dat\n", {"0", "42", "0", "42"}},
        {"fail_write_only", true, "0 fail write slot.dat\n", {"0", "42", "0", "42"}},
    };
    std::vector<std::string> missing;
    for (const Row& row : rows) {
        GameFolder game(std::string("script_fail_read_") + row.name);
        if (row.fileExists) game.WriteFile("slot.dat", std::string("\x2a\0\0\0", 4));
        game.AddScripts({script});
        RunResult r = game.Run({}, row.input);
        EXPECT_EQ(r.exitCode, 0) << row.name << ": " << r.stderrText;
        std::vector<std::string> texts = BoxTexts(r);
        EXPECT_EQ(texts, row.texts) << row.name;
        if (std::string(row.name) == "missing") missing = texts;
        if (std::string(row.name) == "fail_read") {
            // The failed read is told apart from a missing file by nothing.
            ASSERT_GE(texts.size(), 2u);
            ASSERT_GE(missing.size(), 2u);
            EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 2),
                      std::vector<std::string>(missing.begin(), missing.begin() + 2));
        }
    }
}

TEST(Scripts, TimedWaitsSurviveTheClockWrap) {
    for (uint32_t start : {1000000u, 4294967000u}) {
        GameFolder game("script_wait_wrap_" + std::to_string(start));
        game.AddScripts({R"(
        Wait 1000
        ShowValueBox "woke", 1
        EndAllTasks
)"});
        RunResult r = game.Run({"--clock-start", std::to_string(start)});
        auto boxes = r.All("messagebox");
        ASSERT_EQ(boxes.size(), 1u) << start;
        // The wait began in the first frame (t 0) and ends at the first turn
        // strictly more than 1000 ms later (t 1010); the task goes on at its next turn.
        EXPECT_EQ(boxes[0].Num("t"), 1020) << start;
    }
}

TEST(Scripts, TasksChainsAndBlocksAcrossEntries) {
    GameFolder game("script_chain");
    game.AddScripts({R"(
        StartTaskAt 255, 255, worker
        WaitTaskEnd 255
        ShowValueBox "worker done", g0
        ChainScript 0, 1, 0, g9
        ShowValueBox "never", 0
worker:
        Assign g0, 7
        EndTask
)",
                     R"(
        ShowValueBox "second script", g0
        LoadDataBlock 1, 0, 2, g8
        ReadBlockByte 1, 0, g1
        ShowValueBox "data", g1
        EndAllTasks
)",
                     R"(
        .byte 42
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"7", "7", "42"}));
}

TEST(Scripts, MaxFramesEndsARunThatNeverStops) {
    GameFolder game("script_max_frames");
    game.AddScripts({R"(
top:    Yield
        Jump top
)"});
    RunResult r = game.Run({"--max-frames", "50"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_FALSE(r.All("exit").empty());
    EXPECT_EQ(r.All("exit").back().Num("t"), 490);
}

}  // namespace

namespace {

TEST(Scripts, FullScreenSwitchAndCenteringGoThroughTheDisplay) {
    GameFolder game("script_full_screen");
    game.AddScripts({R"(
        GetFullScreen g1
        ShowValueBox "before open", g1
        CenterWindow
        OpenSystem 320, 240, 1, 2, s0, g0
        MoveWindowTo 5, 6
        CenterWindow
        GetFullScreen g1
        ShowValueBox "windowed", g1
        ChangeFullScreen 1
        GetFullScreen g1
        ShowValueBox "full", g1
        ChangeFullScreen 0
        GetFullScreen g1
        ShowValueBox "back", g1
        EndAllTasks
)"});
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{"0", "0", "1", "0"}));
    auto moves = r.All("window_move");
    ASSERT_GE(moves.size(), 3u);
    // After the move to (5, 6), CenterWindow puts the window back in the middle of the desktop.
    size_t i = 0;
    while (i < moves.size() && !(moves[i].Num("x") == 5 && moves[i].Num("y") == 6)) ++i;
    ASSERT_LT(i + 1, moves.size());
    EXPECT_EQ(moves[i + 1].Num("x"), (1920 - 320) / 2);
    EXPECT_EQ(moves[i + 1].Num("y"), (1080 - 240) / 2);
}

}  // namespace

namespace {

// --trace prints every command as it runs; --log keeps the stderr lines and
// the start-up facts in a file.
TEST(Scripts, TraceAndLogSayWhatRanAndWhere) {
    GameFolder game("script_trace_log");
    game.AddScripts({R"(
        Assign g3, 5
        ShowValueBox "v", g3
        0x0A00
)"});
    std::string log = game.Path("run.log").string();
    RunResult r = game.Run({"--trace", "--log", log});
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    for (const char* piece : {"trace: task 0 0:0 (scripts.arc entry 0) Assign g3=0, 5",
                              "trace: task 0 0:10 (scripts.arc entry 0) ShowValueBox \"v\", g3=5",
                              "trace: task 0 0:18 (scripts.arc entry 0) 0x0A00 (no such command)",
                              "script error in task 0: an unknown command (0x0A00)"})
        EXPECT_NE(r.stderrText.find(piece), std::string::npos) << piece << "\n" << r.stderrText;
    std::string written = game.ReadFile("run.log");
    for (const char* piece : {"vomarin: game folder: ", "vomarin: .ini: ", "vomarin: code page 936",
                              "vomarin: script archive: scripts.arc", "vomarin: trace: task 0 0:0",
                              "vomarin: script error in task 0"})
        EXPECT_NE(written.find(piece), std::string::npos) << piece << "\n" << written;
}

// The trace and the log carry the game's texts converted from its code page:
// GBK pairs that look like two-byte UTF-8 characters one at a time ("要" is
// D2 AA) once came out garbled.
TEST(Scripts, TraceAndLogConvertTheGamesTexts) {
    struct Row {
        int codepage;
        const char* text;
    };
    for (const Row& row : {Row{936, "要退出游戏吗？"}, Row{932, "はじめから待っている"}}) {
        GameFolder game("script_trace_text_" + std::to_string(row.codepage));
        game.AddScripts({std::string(R"(
        AssignText s1, ")") +
                         row.text + R"("
        ShowValueBox "v", s1
        0x0A00
)"},
                        "scripts.arc", true, row.codepage);
        std::string log = game.Path("run.log").string();
        RunResult r =
            game.Run({"--trace", "--log", log, "--codepage", std::to_string(row.codepage)});
        EXPECT_EQ(r.exitCode, 2) << r.stderrText;
        const std::string quoted = std::string("\"") + row.text + "\"";
        EXPECT_NE(r.stderrText.find("ShowValueBox \"v\", s1=" + quoted), std::string::npos)
            << row.codepage << "\n"
            << r.stderrText;
        EXPECT_NE(game.ReadFile("run.log").find("ShowValueBox \"v\", s1=" + quoted),
                  std::string::npos)
            << row.codepage << "\n"
            << game.ReadFile("run.log");
    }
}

// A script error names the file that failed: a cut image archive, though a
// sound archive was opened after it.
TEST(Scripts, AFileErrorNamesTheFileThatFailed) {
    GameFolder game("script_error_file");
    game.AddScripts({R"(
        OpenSystem 320, 240, 2, 8, s15, g31
        OpenImageArchive 0, g0, "images.arc"
        OpenAudioArchive 0, g0, "sounds.arc"
        LoadImage 1, 0, 0, g1
        EndAllTasks
)"});
    // One entry each: the image archive's table claims 4000 bytes the file lacks.
    auto archive = [](uint32_t claimedEnd, size_t bytes) {
        std::string a;
        for (uint32_t v : {8u, claimedEnd})
            for (int i = 0; i < 4; ++i) a.push_back(char(v >> (8 * i)));
        return a + std::string(bytes, '\x01');
    };
    game.WriteFile("images.arc", archive(4008, 100));
    game.WriteFile("sounds.arc", archive(108, 100));
    RunResult r = game.Run();
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    EXPECT_NE(r.stderrText.find("the file: images.arc, entry 0"), std::string::npos)
        << r.stderrText;
    EXPECT_EQ(r.stderrText.find("the file: sounds.arc"), std::string::npos) << r.stderrText;
}

}  // namespace
