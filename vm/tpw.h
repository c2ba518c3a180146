#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The TPW packed-data format: "TPW", a method byte (0 stored, else packed),
// then for packed data the unpacked size S (u32), the copy distance unit (u16)
// and a code stream ending in a 0 byte.
//
// Returns the data (exactly S bytes for packed input), or none when the input
// is not TPW data. A damaged stream (a copy from before the start, a code that
// runs past the input, output past S + 1024) stops the unpack: the bytes
// produced so far are kept (a code cut by the S + 1024 limit writes what fits)
// and the rest of the S bytes stay zero, so a damaged entry still loads with a
// definite content. Bytes a copy reads before they were produced read as zero.
// A packed header that is cut short, or whose S is more than its code stream
// could ever produce (or above 1 GiB), gives none, as a failed allocation did:
// the caller keeps the raw bytes.
std::optional<std::vector<uint8_t>> UnpackTpw(std::span<const uint8_t> input);

// The bytes UnpackTpw(input) would allocate (0 when it would give none), so
// a caller can weigh them against the game's memory budget before unpacking.
uint64_t TpwUnpackedSize(std::span<const uint8_t> input);

// Details of the last unpack, for tools and tests.
struct TpwStatus {
    bool damaged = false;
    uint64_t produced = 0;
};
std::optional<std::vector<uint8_t>> UnpackTpw(std::span<const uint8_t> input, TpwStatus& status);
