#pragma once
#include <cstdint>

// The probes' pseudo-random numbers: the same sequence on every build, so the
// native and the web run of a probe meet the same cases.
struct Lcg {
    uint64_t s;
    uint32_t Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(s >> 33);
    }
};
