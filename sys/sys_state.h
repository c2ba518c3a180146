#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vm/machine.h"

// The engine's own base key: scripts name a subkey below it and never reach
// anything else of the user's registry.
inline constexpr const char* kRegistryBaseKey = "Software\\Ovra\\";
// keyPath holds at most 255 bytes, base included.
constexpr size_t kRegistryPathLimit = 255;
constexpr uint32_t kRegistryValueSize = 256;

// The process-wide tables of this subsystem, held by Machine::sys.
struct SysState {
    // The current key below HKEY_CURRENT_USER; empty until a script selects one,
    // and while it is empty every registry read and write fails.
    std::string keyPath;
    // Receives every value read; valid until the next read.
    std::array<uint8_t, kRegistryValueSize> valueBuffer{};
};

// The machine's SysState, which the engine that owns the machine built with it.
inline SysState& Sys(Machine& m) {
    return *m.sys;
}
