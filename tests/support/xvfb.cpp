/*
 * Starts Xvfb in the background through the shell and polls a temp file, for about 5 seconds at
 * most, until the display number is in it. The destructor ends the server by the pid that the
 * shell echoed.
 */
#include "tests/support/xvfb.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

XvfbServer::XvfbServer() {
    if (RunCommand("command -v Xvfb >/dev/null") != 0) return;
    // The process id and the object's address keep this file apart from that of another server
    // alive at the same time.
    const fs::path displayFile =
        fs::temp_directory_path() / ("vomarin-xvfb-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove(displayFile);
    // Xvfb picks a free display number and writes it to the file.
    std::string pid;
    RunCommand("Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >" +
                   ShellQuote(displayFile.string()) + " 2>/dev/null & echo $!",
               &pid);
    pid_ = std::atoi(pid.c_str());
    for (int i = 0; i < 100 && display_.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(displayFile);
        std::string n;
        if (in >> n) display_ = ":" + n;
    }
    fs::remove(displayFile);
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}
