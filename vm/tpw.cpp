#include "vm/tpw.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The header is "TPW", the method byte, S (u32) and the unit (u16).
constexpr size_t kPackedHeader = 10;
// Output the original buffer tolerated past S before it overran its heap block.
constexpr size_t kOverrunRoom = 1024;
// Bytes past the output limit that the 16-byte steps of copies, literals and
// pattern fills (at most 32 bytes past their end) may scribble on; whatever of them lies past the
// output is cleared again before the result is handed out.
constexpr size_t kCopySlack = 64;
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

// 16 bytes loaded, then stored: `to` may lie within 16 bytes after `from`
// (the stored bytes past the overlap are then overshoot, never read as output).
inline void Copy16(uint8_t* to, const uint8_t* from) {
    uint8_t v[16];
    std::memcpy(v, from, 16);
    std::memcpy(to, v, 16);
}

// Writes `total` bytes of the `period`-byte pattern (period 1 to 15) at `op`,
// 16-byte stores at a time; may write up to 16 bytes past op + total.
void FillPattern(uint8_t* op, const uint8_t* pattern, size_t period, size_t total) {
    uint8_t wide[16];
    for (size_t i = 0, k = 0; i < 16; ++i, k = k + 1 == period ? 0 : k + 1) wide[i] = pattern[k];
    // Each store starts at a multiple of the period, so all its bytes are right.
    const size_t step = 16 - 16 % period;
    for (size_t done = 0; done < total; done += step) Copy16(op + done, wide);
}

// The copy code: `len` bytes from `distance` bytes back, as if byte by byte in
// increasing order, so a distance shorter than the length repeats a pattern.
// Written in 16-byte steps (a short distance as a pattern fill); may write up
// to 16 bytes past op + len.
void CopyBack(uint8_t* op, size_t distance, size_t len) {
    const uint8_t* src = op - distance;
    if (distance >= 16) {
        // Each step reads only bytes that are already final.
        for (size_t i = 0; i < len; i += 16) Copy16(op + i, src + i);
        return;
    }
    if (distance >= len) {  // len < 16: one step, the bytes past len are overshoot
        Copy16(op, src);
        return;
    }
    FillPattern(op, src, distance, len);
}

}  // namespace

uint64_t TpwUnpackedSize(std::span<const uint8_t> input) {
    const size_t n = input.size();
    if (n < 4 || input[0] != 'T' || input[1] != 'P' || input[2] != 'W') return 0;
    if (input[3] == 0) return n - 4;
    if (n < kPackedHeader) return 0;
    const uint64_t size = uint64_t(input[4]) | uint64_t(input[5]) << 8 | uint64_t(input[6]) << 16 |
                          uint64_t(input[7]) << 24;
    // A header UnpackTpw refuses makes nothing.
    if (size > (n - kPackedHeader) * kMostOutputPerByte || size > kLargestUnpacked) return 0;
    return size + kOverrunRoom + kCopySlack;
}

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
            if (back >= 16 && len <= size_t(limit - op)) {
                // The common copy: two 16-byte steps whatever the length (most
                // copies are short, so this branch-free start is the whole copy).
                const uint8_t* src = op - back;
                Copy16(op, src);
                Copy16(op + 16, src + 16);
                for (size_t i = 32; i < len; i += 16) Copy16(op + i, src + i);
                op += len;
                continue;
            }
            if (back > 0 && len <= size_t(limit - op)) {
                CopyBack(op, size_t(back), len);
                op += len;
                continue;
            }
            const bool fits = room(len);
            if (back <= 0)
                std::memset(op, 0, len);  // it reads bytes not produced yet
            else
                CopyBack(op, size_t(back), len);
            op += len;
            if (!fits) break;
            continue;
        }
        if (k == 0) break;
        if (k < 0x40) {
            size_t len = k;
            if (size_t(iend - ip) >= 64 && len <= size_t(limit - op)) {
                // The common literal: 16-byte steps, the input has them.
                Copy16(op, ip);
                Copy16(op + 16, ip + 16);
                if (len > 32) {
                    Copy16(op + 32, ip + 32);
                    Copy16(op + 48, ip + 48);
                }
                op += len;
                ip += len;
                continue;
            }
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
    // Bytes past the output may hold the steps' overshoot; whatever the
    // stream did not produce reads as zero (the rest is zero from the start).
    const size_t after = size_t(base + out.size() - op);
    std::memset(op, 0, after < kCopySlack ? after : kCopySlack);
    out.resize(size);
    return out;
}
