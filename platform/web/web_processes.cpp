// The page runs no other process, but the files it is given may hold the
// temporaries of processes of the machine they came from: the engine asks
// whether their writers still run (kill(pid, 0), as on the host), and the page
// answers from the list of live ones the runner sent (run.js); the player page
// has none, so there every other process is gone. Emscripten's own kill()
// answers EPERM for every process, which would keep every leftover forever.
#include <emscripten.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

EM_JS(int, vomarin_process_alive, (int pid),
      { return globalThis.vomarinProcessAlive && globalThis.vomarinProcessAlive(pid) ? 1 : 0; });

extern "C" int kill(pid_t pid, int sig) {
    if (pid == ::getpid() || vomarin_process_alive(int(pid))) {
        if (sig == 0) return 0;
        errno = EPERM;  // no signals between the page's programs
        return -1;
    }
    errno = ESRCH;
    return -1;
}
