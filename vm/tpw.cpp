#include "vm/tpw.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The header is "TPW", the method byte, S (u32) and the unit (u16).
constexpr size_t kPackedHeader = 10;
// Output the original buffer tolerated past S before it overran its heap block.
constexpr size_t kOverrunRoom = 1024;
// Bytes past the output limit that the 8-byte copy loop may scribble on; they
// are cleared again before the result is handed out.
constexpr size_t kCopySlack = 16;
// No code turns one input byte into more than this many output bytes (0xBF with
// n = 65535: 6 bytes give 196605). A header that claims more than its stream
// could ever make is damage, and honouring it would let one bad entry take the
// machine's memory.
constexpr uint64_t kMostOutputPerByte = 32768;
// A 32-bit process of the engine's days never got a larger buffer in one piece.
constexpr uint64_t kLargestUnpacked = uint64_t(1) << 30;

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Writes `total` bytes of the `period`-byte pattern at `op` (the pattern
// bytes come from `pattern`; total may cut the last repetition short).
void FillPattern(uint8_t* op, const uint8_t* pattern, size_t period, size_t total) {
    if (total == 0) return;
    size_t first = period < total ? period : total;
    std::memcpy(op, pattern, first);
    // Doubling keeps `done` a multiple of the period, so each copy continues it.
    size_t done = first;
    while (done < total) {
        size_t chunk = done < total - done ? done : total - done;
        std::memcpy(op + done, op, chunk);
        done += chunk;
    }
}

// The copy code: `len` bytes from `distance` bytes back, byte by byte in
// increasing order, so a distance shorter than the length repeats a pattern.
// `exact` forbids writing past op + len (the copy was cut at the limit).
void CopyBack(uint8_t* op, size_t distance, size_t len, bool exact) {
    const uint8_t* src = op - distance;
    if (distance >= 8 && !exact) {
        // Each 8-byte step reads only bytes that are already final.
        for (size_t i = 0; i < len; i += 8) std::memcpy(op + i, src + i, 8);
        return;
    }
    if (distance >= len) {
        std::memcpy(op, src, len);
        return;
    }
    for (size_t i = 0; i < len; ++i) op[i] = src[i];
}

}  // namespace

std::optional<std::vector<uint8_t>> UnpackTpw(std::span<const uint8_t> input) {
    TpwStatus status;
    return UnpackTpw(input, status);
}

std::optional<std::vector<uint8_t>> UnpackTpw(std::span<const uint8_t> input, TpwStatus& status) {
    status = {};
    const size_t n = input.size();
    if (n < 4 || input[0] != 'T' || input[1] != 'P' || input[2] != 'W') return std::nullopt;
    if (input[3] == 0) {
        status.produced = n - 4;
        return std::vector<uint8_t>(input.begin() + 4, input.end());
    }
    if (n < kPackedHeader) {
        // Not even the header is there: nothing to unpack, the caller keeps it raw.
        status.damaged = true;
        return std::nullopt;
    }
    const uint8_t* in = input.data();
    const uint32_t size =
        uint32_t(in[4]) | uint32_t(in[5]) << 8 | uint32_t(in[6]) << 16 | uint32_t(in[7]) << 24;
    const uint16_t unit = U16(in + 8);
    if (size > (n - kPackedHeader) * kMostOutputPerByte || size > kLargestUnpacked) {
        status.damaged = true;
        return std::nullopt;
    }

    std::vector<uint8_t> out;
    try {
        out.resize(size_t(size) + kOverrunRoom + kCopySlack);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // as the original: no buffer, no result
    }
    const uint16_t dist[4] = {unit, uint16_t(unit * 2), uint16_t(unit * 3), uint16_t(unit * 4)};

    const uint8_t* ip = in + kPackedHeader;
    const uint8_t* const iend = in + n;
    uint8_t* const base = out.data();
    uint8_t* op = base;
    uint8_t* const limit = base + size + kOverrunRoom;
    bool damaged = false;

    // Cuts `len` at the output limit; false when it had to (what fits is still
    // written, then the unpack stops).
    auto room = [&](size_t& len) {
        size_t left = size_t(limit - op);
        if (len <= left) return true;
        len = left;
        damaged = true;
        return false;
    };

    for (;;) {
        if (ip >= iend) {  // the stream ended before its 0 byte
            damaged = true;
            break;
        }
        const uint8_t k = *ip++;
        if (k >= 0xC0) {
            if (ip >= iend) {
                damaged = true;
                break;
            }
            const uint8_t r = *ip++;
            size_t len = (k & 0x3Fu) + 3;
            // out - source: the distance unit back, moved forward by the shift.
            const ptrdiff_t back = ptrdiff_t(dist[r >> 6]) - ptrdiff_t(r & 0x3F);
            if (back > op - base) {  // the source starts before the output
                damaged = true;
                break;
            }
            const bool fits = room(len);
            if (back <= 0)
                std::memset(op, 0, len);  // it reads bytes not produced yet
            else
                CopyBack(op, size_t(back), len, !fits);
            op += len;
            if (!fits) break;
            continue;
        }
        if (k == 0) break;
        if (k < 0x40) {
            size_t len = k;
            if (size_t(iend - ip) < len) {
                damaged = true;
                break;
            }
            const bool fits = room(len);
            std::memcpy(op, ip, len);
            op += len;
            ip += k;
            if (!fits) break;
            continue;
        }
        // Runs: the pattern of `period` bytes, `count` times.
        size_t period, count, params;
        if (k < 0x6F) {
            period = 1, count = k - 61u, params = 1;
        } else if (k == 0x6F) {
            period = 1, count = 0, params = 3;
        } else if (k < 0x9F) {
            period = 2, count = k - 110u, params = 2;
        } else if (k == 0x9F) {
            period = 2, count = 0, params = 4;
        } else if (k < 0xBF) {
            period = 3, count = k - 158u, params = 3;
        } else {
            period = 3, count = 0, params = 5;
        }
        if (size_t(iend - ip) < params) {
            damaged = true;
            break;
        }
        const uint8_t* pattern = ip;
        if (params > period) {  // a long form: u16 count before the pattern
            count = U16(ip);
            pattern = ip + 2;
        }
        ip += params;
        size_t len = period * count;
        const bool fits = room(len);
        if (period == 1)
            std::memset(op, *pattern, len);
        else
            FillPattern(op, pattern, period, len);
        op += len;
        if (!fits) break;
    }

    status.damaged = damaged;
    status.produced = uint64_t(op - base);
    // Bytes past the output may hold the copy loop's overshoot; whatever the
    // stream did not produce reads as zero.
    std::memset(
        op, 0,
        size_t(base + out.size() - op) < kCopySlack ? size_t(base + out.size() - op) : kCopySlack);
    out.resize(size);
    return out;
}
