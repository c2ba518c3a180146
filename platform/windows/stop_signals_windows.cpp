// Ctrl+C, Ctrl+Break and the console's close end a run the way the window's
// close does, as SIGINT, SIGTERM and SIGHUP do elsewhere: the frame finishes,
// outputs are closed and the exit event written. Asked twice, the process ends
// at once. The handler runs on a thread of its own; the loop only reads the flag.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/shared/stop_signals.h"

namespace {

std::atomic<int> stopSignal{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    int signal = event == CTRL_C_EVENT       ? SIGINT
                 : event == CTRL_BREAK_EVENT ? SIGTERM
                 : event == CTRL_CLOSE_EVENT ? SIGTERM
                                             : 0;
    if (signal == 0) return FALSE;
    int expected = 0;
    if (!stopSignal.compare_exchange_strong(expected, signal)) ExitProcess(128 + unsigned(signal));
    return TRUE;
}

}  // namespace

void CatchStopSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignalled() {
    return stopSignal.load();
}

const char* StopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "Ctrl+C";
        case SIGTERM:
            return "Ctrl+Break";
    }
    return "a console event";
}
