// Force-included first into every engine library (vm, gfx, text, audio, sys).
// The engine reaches files, the environment, the clock and chance only through
// the platform interfaces (Host, Clock, ...), so a replay sees everything a run
// depends on. The C library's own declarations are read here, before the names
// are poisoned; any later use of one of them in engine code stops the build.
// The standard headers that name them themselves (std::random_shuffle calls
// rand, std::locale has a category called time) are read here too.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale>

// Files: Host::ReadFile and Host::WriteFileAtomic. (MinGW's stdio.h makes
// popen a macro for _popen: both names are poisoned there.)
#ifdef popen
#undef popen
#pragma GCC poison _popen
#endif
#pragma GCC poison fopen freopen tmpfile popen
// The environment and other processes: the platform's start-up reads them.
#pragma GCC poison getenv secure_getenv setenv putenv system
// Wall-clock time: Clock.
#pragma GCC poison time
// Chance: a replay must run the same way every time.
#pragma GCC poison rand srand
