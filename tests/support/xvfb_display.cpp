/*
 * Launches a background Xvfb by way of the shell, waits for the display number it reports, and
 * signals it to end in the destructor.
 */
#include "tests/support/xvfb_display.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

XvfbDisplay::XvfbDisplay() {
    if (RunCommand("command -v Xvfb >/dev/null") != 0) return;
    const fs::path displayFile =
        fs::temp_directory_path() / ("vomarin-xvfb-own-" + std::to_string(::getpid()));
    fs::remove(displayFile);
    // Xvfb picks a free display number and writes it to the file.
    std::string pid;
    RunCommand("Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >" +
                   ShellQuote(displayFile.string()) + " 2>/dev/null & echo $!",
               &pid);
    pid_ = std::atoi(pid.c_str());
    // At most 100 tries of 50 ms, about 5 seconds: a file holding 99 gives the name ":99", and if
    // no number comes the name stays empty while pid_ still lets the destructor end the process.
    for (int i = 0; i < 100 && name_.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(displayFile);
        std::string n;
        if (in >> n) name_ = ":" + n;
    }
    fs::remove(displayFile);
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}
