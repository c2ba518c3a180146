#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Bytes as "0a ff " text, so a failed comparison of byte code shows where it differs.
inline std::string Dump(const std::vector<uint8_t>& b) {
    std::string s;
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02x ", x);
        s += buf;
    }
    return s;
}
