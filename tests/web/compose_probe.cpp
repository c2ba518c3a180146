// The composition kernels' cases of the kernel probe: the set each build
// composes with (AVX2 or the baseline natively, WebAssembly's own in the web
// build) on every destination byte, source byte and weight, and on keyed rows
// of every length up to 100 pixels, at four alignments, with key pixels
// spread, clustered, throughout and absent, and near misses (pixels that match
// the key in one or two bytes), and on bottom-up rectangles of rows. Each case
// prints one line with a hash of the rows it wrote.
#include "tests/web/compose_probe.h"

#include <cstdio>
#include <vector>

#include "gfx/compose_rows.h"
#include "tests/web/probe_random.h"

namespace {

uint64_t Hash(const uint8_t* p, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Every pair of destination and source byte in each channel, shifted so the
// channels differ, blended at weight a (once capped at a, once below 255).
void EveryByteAndWeight(const ComposeKernels& k) {
    constexpr int n = 65536;
    const std::array<uint8_t, 3> noKey{1, 2, 3};
    std::vector<uint8_t> dst(size_t(n) * 3), src(size_t(n) * 3), mask(static_cast<size_t>(n));
    for (int a = 0; a < 256; ++a) {
        for (int p = 0; p < n; ++p) {
            for (int b = 0; b < 3; ++b) {
                const int q = (p + b * 4099) & 0xFFFF;
                dst[size_t(p) * 3 + size_t(b)] = uint8_t(q);
                src[size_t(p) * 3 + size_t(b)] = uint8_t(q >> 8);
            }
            mask[size_t(p)] = uint8_t(a % 2 ? a : 255);
        }
        const uint8_t cap = a % 2 ? 255 : uint8_t(a);
        k.maskedBlend(dst.data(), src.data(), mask.data(), n, cap, false, noKey);
        std::printf(
            "compose blend weight=%d %016llx\n", a,
            static_cast<unsigned long long>(Hash(dst.data(), dst.size(), 0xcbf29ce484222325ull)));
    }
}

// A source row of n pixels of one kind: 0 key pixels scattered, 1 key pixels
// in runs, 2 all key, 3 no key pixel but many key bytes, 4 near misses in
// one byte, 5 near misses in two bytes, 6 noise, 7 one key pixel in each
// 16 (at a place that moves with n), 8 all key but one pixel in each 16.
void FillKeyed(std::vector<uint8_t>& src, int n, int kind, const std::array<uint8_t, 3>& key,
               Lcg& rng) {
    for (int j = 0; j < n; ++j) {
        uint8_t* s = &src[size_t(j) * 3];
        for (int b = 0; b < 3; ++b) s[b] = uint8_t(rng.Next() >> 9);
        const uint32_t r = rng.Next() >> 8;
        bool isKey = false;
        switch (kind) {
            case 0:
                isKey = r % 3 == 0;
                break;
            case 1:
                isKey = (j / 5) % 2 == 0;
                break;
            case 2:
                isKey = true;
                break;
            case 3:
                for (int b = 0; b < 3; ++b)
                    if ((r >> b) & 1) s[b] = key[size_t(b)];
                if (s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) s[r % 3] ^= 0x40;
                break;
            case 4:
            case 5:
                for (int b = 0; b < 3; ++b) s[b] = key[size_t(b)];
                s[r % 3] ^= uint8_t(1 + (r >> 4) % 255);
                if (kind == 5) s[(r + 1) % 3] ^= 0x80;
                break;
            case 7:
            case 8:
                isKey = (j % 16 == n % 16) == (kind == 7);
                break;
            default:
                break;
        }
        if (isKey)
            for (int b = 0; b < 3; ++b) s[b] = key[size_t(b)];
    }
}

void KeyedRows(const ComposeKernels& k) {
    const std::array<uint8_t, 3> keys[] = {{0, 0, 0}, {7, 200, 0}, {255, 255, 255}, {1, 2, 3}};
    Lcg rng{4242};
    for (int op = 0; op < 3; ++op)
        for (int n = 1; n <= 100; ++n) {
            uint64_t h = 0xcbf29ce484222325ull;
            for (int kind = 0; kind < 9; ++kind) {
                const std::array<uint8_t, 3>& key = keys[(n + kind) % 4];
                const size_t at = size_t(n + kind) % 4;
                std::vector<uint8_t> src(size_t(n) * 3 + 8), dst(size_t(n) * 3 + 16),
                    mask(size_t(n) + 4);
                FillKeyed(src, n, kind, key, rng);
                for (uint8_t& v : dst) v = uint8_t(rng.Next() >> 9);
                for (int j = 0; j < n; ++j) {
                    const uint32_t r = rng.Next() >> 8;
                    // Runs of zero weights, full weights and everything between.
                    mask[size_t(j)] = (j / 7) % 3 == 0 ? 0 : (j / 7) % 3 == 1 ? 255 : uint8_t(r);
                }
                const uint8_t cap = uint8_t(kind % 2 ? 255 : 90 + n);
                if (op == 0)
                    k.keyedCopy(dst.data() + at, src.data(), n, key);
                else
                    k.maskedBlend(dst.data() + at, src.data(), mask.data(), n, cap, op == 2, key);
                h = Hash(dst.data(), dst.size(), h);
            }
            std::printf("compose %s n=%d %016llx\n",
                        op == 0   ? "keyed-copy"
                        : op == 1 ? "blend"
                                  : "keyed-blend",
                        n, static_cast<unsigned long long>(h));
        }
}

// The rectangle kernels on rectangles of 1 to 9 rows stored bottom-up, as the
// bitmaps are, inside a larger picture whose other bytes must stay.
void Rectangles(const ComposeKernels& k) {
    Lcg rng{777};
    for (int op = 0; op < 3; ++op)
        for (int n = 1; n <= 40; ++n) {
            const int rows = 1 + n % 9, width = n + 5, height = rows + 2;
            const std::array<uint8_t, 3> key{uint8_t(n), 0, 255};
            std::vector<uint8_t> dst(size_t(width) * 3 * size_t(height)), src(dst.size()),
                mask(size_t(width) * size_t(height));
            FillKeyed(src, width * height, n % 9, key, rng);
            for (uint8_t& v : dst) v = uint8_t(rng.Next() >> 9);
            for (uint8_t& v : mask) v = uint8_t(rng.Next() >> 9);
            // The top row of the rectangle is the last one in memory.
            const ptrdiff_t stride = ptrdiff_t(width) * 3;
            const size_t top = size_t(height - 2), x = 2;
            const ComposeRows r{dst.data() + top * size_t(stride) + x * 3,
                                -stride,
                                src.data() + top * size_t(stride) + (x + 1) * 3,
                                -stride,
                                mask.data() + top * size_t(width) + x + 1,
                                -ptrdiff_t(width),
                                rows,
                                n};
            if (op == 0)
                k.keyedCopyRows(r, key);
            else
                k.maskedBlendRows(r, uint8_t(200 + n), op == 2, key);
            std::printf("compose %s rows=%d n=%d %016llx\n",
                        op == 0   ? "keyed-copy"
                        : op == 1 ? "blend"
                                  : "keyed-blend",
                        rows, n,
                        static_cast<unsigned long long>(
                            Hash(dst.data(), dst.size(), 0xcbf29ce484222325ull)));
        }
}

}  // namespace

void ProbeComposeKernels() {
    const ComposeKernels& k = ChosenComposeKernels();
    EveryByteAndWeight(k);
    KeyedRows(k);
    Rectangles(k);
}
