// Every output the player asks for, and every option naming a file or a
// number, either works or ends the run with exit code 1 and a line naming
// what failed: a full device (/dev/full), a missing folder, a folder or a
// device where a file is read, a number out of its range.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// A window, a message (for the text hook) and some frames (for the capture).
const char* const kScript = R"(
        AssignText s15, ""
        OpenSystem 320, 240, 1, 4, s15, g31
        CreateBitmap 0, 320, 240, 0
        CreateBitmap 1, 320, 240, 0
        SetLayers 1
        ShowLayer 1, 1
        ShowText 1, 0, "你好"
        Wait 300
        EndAllTasks
)";

struct OutputCase {
    std::string name;
    std::vector<std::string> args;  // "@" stands for the game folder
    int exitCode;
    std::string stderrHas;
};

std::vector<OutputCase> Cases() {
    return {
        {"all_written",
         {"--audio-out", "@/a.wav", "--texthook", "@/t.jsonl", "--screenshot", "@/s.png",
          "--screenshot-at", "100:@/s100.png"},
         0,
         ""},
        {"events_full", {"--events", "/dev/full"}, 1, "cannot write the event log /dev/full"},
        {"audio_full", {"--audio-out", "/dev/full"}, 1, "cannot write the audio capture /dev/full"},
        {"texthook_full",
         {"--texthook", "/dev/full"},
         1,
         "cannot write the text hook file /dev/full"},
        {"screenshot_full",
         {"--screenshot", "/dev/full"},
         1,
         "cannot write the screenshot /dev/full"},
        {"screenshot_at_full",
         {"--screenshot-at", "100:/dev/full"},
         1,
         "cannot write the screenshot /dev/full"},
        {"screenshot_missing_folder",
         {"--screenshot", "@/missing/s.png"},
         1,
         "/missing/s.png: the folder"},
        {"screenshot_at_missing_folder",
         {"--screenshot-at", "100:@/missing/s.png"},
         1,
         "/missing/s.png: the folder"},
        {"screenshot_is_a_folder", {"--screenshot", "@"}, 1, "is a folder"},
        {"log_full", {"--log", "/dev/full"}, 1, "cannot write the log file /dev/full"},
        {"log_missing_folder", {"--log", "@/missing/run.log"}, 1, "/missing/run.log"},
        {"events_missing_folder", {"--events", "@/missing/e.jsonl"}, 1, "/missing/e.jsonl"},
        {"audio_missing_folder", {"--audio-out", "@/missing/a.wav"}, 1, "/missing/a.wav"},
        {"texthook_missing_folder", {"--texthook", "@/missing/t.jsonl"}, 1, "/missing/t.jsonl"},
        {"font_dir_missing", {"--font-dir", "@/nofonts"}, 1, "--font-dir"},
        {"cd_dir_missing", {"--cd-dir", "@/nocd"}, 1, "--cd-dir"},
        {"cd_dir_a_file", {"--cd-dir", "@/game.ini"}, 1, "no such folder"},
        {"input_a_folder", {"--input", "@"}, 1, "not a regular file"},
        {"input_a_device", {"--input", "/dev/zero"}, 1, "not a regular file"},
        {"input_missing", {"--input", "@/none.txt"}, 1, "no such file"},
        {"input_too_large", {"--input", "@/huge.txt"}, 1, "larger than 64 MB"},
        {"import_reg_a_device", {"--import-reg", "/dev/zero"}, 1, "not a regular file"},
        {"clock_step_too_long", {"--clock-step", "60001"}, 1, "--clock-step must be 0 to 60000"},
        {"clock_step_largest_number", {"--clock-step", "4294967295"}, 1, "--clock-step"},
        {"clock_step_longest", {"--clock-step", "60000"}, 0, ""},
    };
}

TEST(Outputs, EveryFailingOutputOrOptionEndsWithExitCodeOneAndALine) {
    for (const OutputCase& c : Cases()) {
        GameFolder game("outputs_" + c.name);
        game.AddScripts({kScript});
        {
            // A sparse file just over the input limit.
            std::ofstream huge(game.Path("huge.txt"));
        }
        fs::resize_file(game.Path("huge.txt"), (64u << 20) + 1);
        std::vector<std::string> args;
        for (std::string a : c.args) {
            for (size_t at; (at = a.find('@')) != std::string::npos;)
                a.replace(at, 1, game.Dir().string());
            args.push_back(a);
        }
        RunResult r = game.Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.stderrText;
        if (c.stderrHas.empty()) {
            EXPECT_EQ(r.stderrText.find("cannot"), std::string::npos)
                << c.name << ": " << r.stderrText;
        } else {
            EXPECT_NE(r.stderrText.find(c.stderrHas), std::string::npos)
                << c.name << ": " << r.stderrText;
        }
        if (c.name == "all_written") {
            for (const char* out : {"a.wav", "t.jsonl", "s.png", "s100.png"}) {
                std::error_code ec;
                EXPECT_GT(fs::file_size(game.Path(out), ec), 0u) << out;
            }
        }
    }
}

// A run whose event log cannot be written still ends with the exit event in
// whatever it could write; here the log is fine and the capture fails, so the
// exit event carries the run's exit code 1.
TEST(Outputs, TheExitEventCarriesTheCodeOfAFailedOutput) {
    GameFolder game("outputs_exit_event");
    game.AddScripts({kScript});
    RunResult r = game.Run({"--audio-out", "/dev/full"});
    EXPECT_EQ(r.exitCode, 1) << r.stderrText;
    std::vector<LoggedEvent> exits = r.All("exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].Num("code"), 1);
}

}  // namespace
