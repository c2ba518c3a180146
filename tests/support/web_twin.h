#pragma once
// The end-to-end runs a second time, through the web player. With
// VOMARIN_E2E_WEB=PROGRAM (build-web/vomarin-web) in the environment, every
// GameFolder::Run first runs the same command line through PROGRAM on the
// folder as it is, keeps what that run left in a folder beside it, and puts the
// game folder back as it was; after the native run the two are compared: exit
// code, standard output and error, every file of the game folder, byte for
// byte (event log, screenshots, audio captures, settings, saves), and every
// folder, link (by its text) and FIFO there. The web player must give exactly
// what `vomarin --headless` gives.
#include <filesystem>
#include <optional>
#include <string>

struct WebTwinRun {
    int exitCode = -1;
    std::string stdoutText;
    std::string stderrText;
    std::filesystem::path left;  // the game folder as the web run left it
};

// The web player of VOMARIN_E2E_WEB; "" when the runs are native only.
std::string WebTwinProgram();

// Runs `program` (quoted) followed by `arguments` (quoted, as the native run's)
// on `dir`, then restores `dir` to what it held before.
WebTwinRun RunWebTwin(const std::string& program, const std::string& arguments,
                      const std::filesystem::path& dir);

// Adds a test failure for every difference between the native run's results
// (its folder is `dir`) and the web run's.
void ExpectSameAsWebTwin(const std::filesystem::path& dir, int exitCode,
                         const std::string& stdoutText, const std::string& stderrText,
                         const WebTwinRun& web);
