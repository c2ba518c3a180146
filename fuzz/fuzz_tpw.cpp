// The TPW decoder on any bytes: stored and packed data, every code kind.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "vm/tpw.h"

namespace {

constexpr uint32_t kLargestOutput = 64 * 1024;

uint32_t PackedSize(const uint8_t* data) {
    return uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
           uint32_t(data[7]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    // The decoder zeroes S + 1024 bytes before it reads a code, so a large S costs
    // time without reaching new code: 64 KiB still lets every code kind run into
    // the output limit, and inputs are shorter than that. The header checks for
    // huge sizes are covered by the unit and end-to-end tests.
    if (size >= 8 && data[3] != 0 && PackedSize(data) > kLargestOutput) return 0;
    TpwStatus status;
    std::optional<std::vector<uint8_t>> out = UnpackTpw(input, status);
    bool magic = size >= 4 && std::memcmp(data, "TPW", 3) == 0;
    if (!magic) fuzz::Check(!out, "data without the magic is not unpacked");
    // What the budget is told before an unpack covers what the unpack makes.
    fuzz::Check(!out || out->size() <= TpwUnpackedSize(input),
                "the size weighed before unpacking covers the output");
    if (out && data[3] == 0)
        fuzz::Check(out->size() == size - 4, "stored data is the rest of the input");
    if (out && data[3] != 0) {
        fuzz::Check(out->size() == PackedSize(data), "packed data is exactly S bytes");
        fuzz::Check(status.produced <= uint64_t(PackedSize(data)) + 1024,
                    "the stream stops at S + 1024 bytes");
    }
    return 0;
}
