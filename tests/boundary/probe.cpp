// Compiled with the engine's boundary header: the plain build must pass and
// each USE_ build, which calls what engine code may not, must fail.
#include <cstdio>
#include <cstdlib>
#include <ctime>

int Probe() {
#if defined(USE_FOPEN)
    std::FILE* f = std::fopen("game.dat", "rb");
    return f != nullptr;
#elif defined(USE_GETENV)
    return std::getenv("HOME") != nullptr;
#elif defined(USE_TIME)
    return int(std::time(nullptr));
#elif defined(USE_RAND)
    return std::rand();
#else
    return 0;
#endif
}
