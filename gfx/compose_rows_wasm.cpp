// The composition kernels in WebAssembly's SIMD128 instructions, for the web
// build. The browser turns each wasm vector operation into a few native
// instructions; a byte shuffle of an arbitrary pattern costs the most (its
// pattern is built in a register every time), while byte and 16-bit lane
// arithmetic, the narrowing packs and the tests of a whole vector are single
// instructions. So the blend splits each vector into its even and odd bytes
// with masks and shifts instead of widening it by shuffles, the key test
// packs its compares down with the narrowing instructions, and the branches
// test vectors with any_true/all_true.
#include "gfx/compose_rows.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>

#include <cstring>

#include "gfx/blit.h"

#define ALWAYS_INLINE inline __attribute__((always_inline))

namespace {

ALWAYS_INLINE v128_t Load(const uint8_t* p) {
    return wasm_v128_load(p);
}

ALWAYS_INLINE void Store(uint8_t* p, v128_t v) {
    wasm_v128_store(p, v);
}

// BlendChannel on the 16 bytes of d with the bytes of s and the weights w:
// d + bits 8-15 of the 16-bit product (s - d) * w. The even bytes are worked
// in the low halves of 16-bit lanes, the odd ones in the high halves shifted
// down; the even products' bits 8-15 are shifted down into place, the odd
// ones' are already there, and one byte add gives the result.
ALWAYS_INLINE v128_t Blend16(v128_t d, v128_t s, v128_t w) {
    const v128_t low = wasm_i16x8_const_splat(0x00FF);
    const v128_t de = wasm_v128_and(d, low), se = wasm_v128_and(s, low), we = wasm_v128_and(w, low);
    const v128_t dodd = wasm_u16x8_shr(d, 8), sodd = wasm_u16x8_shr(s, 8),
                 wodd = wasm_u16x8_shr(w, 8);
    const v128_t pe = wasm_i16x8_mul(wasm_i16x8_sub(se, de), we);
    const v128_t po = wasm_i16x8_mul(wasm_i16x8_sub(sodd, dodd), wodd);
    const v128_t step = wasm_v128_or(wasm_u16x8_shr(pe, 8), wasm_v128_andnot(po, low));
    return wasm_i8x16_add(d, step);
}

// The key's bytes as they fall in each of a block's three vectors (each
// starts one byte further into a pixel than the one before).
struct BlockKey {
    v128_t a, b, c;
    explicit BlockKey(const std::array<uint8_t, 3>& key) {
        const v128_t k = wasm_i8x16_make(int8_t(key[0]), int8_t(key[1]), int8_t(key[2]), 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0);
        a = wasm_i8x16_shuffle(k, k, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0);
        b = wasm_i8x16_shuffle(k, k, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1);
        c = wasm_i8x16_shuffle(k, k, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2);
    }
};

// The 48 bytes of a block, 0xFF where a byte equals the key's byte there.
struct ByteMatches {
    v128_t a, b, c;
    ByteMatches(v128_t x, v128_t y, v128_t z, const BlockKey& k)
        : a(wasm_i8x16_eq(x, k.a)), b(wasm_i8x16_eq(y, k.b)), c(wasm_i8x16_eq(z, k.c)) {}
    // Bit k for byte k of the block.
    uint64_t Bits() const {
        return uint64_t(uint32_t(wasm_i8x16_bitmask(a))) |
               uint64_t(uint32_t(wasm_i8x16_bitmask(b))) << 16 |
               uint64_t(uint32_t(wasm_i8x16_bitmask(c))) << 32;
    }
};

constexpr uint64_t kWholeBlock = 0xFFFFFFFFFFFFull;
// Bit 3j: whether all three bytes of pixel j match. A byte of the key turns
// up by chance in many blocks of a picture; branching on whole pixels keeps
// the branches as predictable as the picture's key areas.
inline uint64_t KeyPixelBits(uint64_t bytes) {
    return bytes & bytes >> 1 & bytes >> 2 & 0x249249249249ull;
}

// x's bytes from `at` on, then y's: one byte-align instruction in the browser.
template <int at>
ALWAYS_INLINE v128_t Align(v128_t x, v128_t y) {
    return wasm_i8x16_shuffle(x, y, at, at + 1, at + 2, at + 3, at + 4, at + 5, at + 6, at + 7,
                              at + 8, at + 9, at + 10, at + 11, at + 12, at + 13, at + 14, at + 15);
}

// The byte matches to 0xFF on each of the three bytes of a key pixel, with
// byte aligns, ANDs and ORs only: at the first byte of each pixel the AND of
// its three matches, then that spread onto the two bytes after it.
ALWAYS_INLINE void KeyBytes(const ByteMatches& e, v128_t& m0, v128_t& m1, v128_t& m2) {
    const v128_t zero = wasm_i64x2_const(0, 0);
    // The first bytes of pixels: bytes 0, 3, ... of a, 2, 5, ... of b, 1, 4, ... of c.
    const v128_t firstA = wasm_i8x16_const(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    const v128_t firstB = wasm_i8x16_const(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
    const v128_t firstC = wasm_i8x16_const(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
    const v128_t ta = wasm_v128_and(wasm_v128_and(e.a, firstA),
                                    wasm_v128_and(Align<1>(e.a, e.b), Align<2>(e.a, e.b)));
    const v128_t tb = wasm_v128_and(wasm_v128_and(e.b, firstB),
                                    wasm_v128_and(Align<1>(e.b, e.c), Align<2>(e.b, e.c)));
    const v128_t tc = wasm_v128_and(wasm_v128_and(e.c, firstC),
                                    wasm_v128_and(Align<1>(e.c, zero), Align<2>(e.c, zero)));
    m0 = wasm_v128_or(ta, wasm_v128_or(Align<15>(zero, ta), Align<14>(zero, ta)));
    m1 = wasm_v128_or(tb, wasm_v128_or(Align<15>(ta, tb), Align<14>(ta, tb)));
    m2 = wasm_v128_or(tc, wasm_v128_or(Align<15>(tb, tc), Align<14>(tb, tc)));
}

// A byte per pixel to the three bytes of each pixel, as three vectors.
ALWAYS_INLINE void Spread(v128_t p, v128_t& x0, v128_t& x1, v128_t& x2) {
    x0 = wasm_i8x16_shuffle(p, p, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    x1 = wasm_i8x16_shuffle(p, p, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    x2 = wasm_i8x16_shuffle(p, p, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
}

inline bool IsKey(const uint8_t* p, const std::array<uint8_t, 3>& key) {
    return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
}

void TailKeyedCopy(uint8_t* dst, const uint8_t* src, int n, const std::array<uint8_t, 3>& key) {
    for (int j = 0; j < n; ++j, dst += 3, src += 3)
        if (!IsKey(src, key)) std::memcpy(dst, src, 3);
}

void TailMaskedBlend(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n, uint8_t cap,
                     bool keyed, const std::array<uint8_t, 3>& key) {
    for (int j = 0; j < n; ++j, dst += 3, src += 3) {
        const int w = mask[j] < cap ? mask[j] : cap;
        if (w == 0 || (keyed && IsKey(src, key))) continue;
        for (int b = 0; b < 3; ++b) dst[b] = BlendChannel(dst[b], src[b], w);
    }
}

// Most blocks hold no key pixel or are the key throughout: the byte compares
// bits tell those apart before the pixels are sorted out.
ALWAYS_INLINE void KeyedCopyRow(uint8_t* dst, const uint8_t* src, int n, const BlockKey& k,
                                const std::array<uint8_t, 3>& key) {
    int j = 0;
    for (; j + 16 <= n; j += 16, dst += 48, src += 48) {
        const v128_t a = Load(src), b = Load(src + 16), c = Load(src + 32);
        const ByteMatches e(a, b, c, k);
        const uint64_t bytes = e.Bits();
        if (bytes == kWholeBlock) continue;  // the key throughout
        if (KeyPixelBits(bytes) != 0) {
            v128_t m0, m1, m2;
            KeyBytes(e, m0, m1, m2);
            Store(dst, wasm_v128_bitselect(Load(dst), a, m0));
            Store(dst + 16, wasm_v128_bitselect(Load(dst + 16), b, m1));
            Store(dst + 32, wasm_v128_bitselect(Load(dst + 32), c, m2));
            continue;
        }
        // No key pixel: the source block as it is.
        Store(dst, a);
        Store(dst + 16, b);
        Store(dst + 32, c);
    }
    TailKeyedCopy(dst, src, n - j, key);
}

void WasmKeyedCopy(uint8_t* dst, const uint8_t* src, int n, const std::array<uint8_t, 3>& key) {
    KeyedCopyRow(dst, src, n, BlockKey(key), key);
}

// The key's vectors are made once for all the rows.
void WasmKeyedCopyRows(const ComposeRows& r, const std::array<uint8_t, 3>& key) {
    const BlockKey k(key);
    for (ptrdiff_t i = 0; i < r.rows; ++i)
        KeyedCopyRow(r.dst + i * r.dstStep, r.src + i * r.srcStep, r.n, k, key);
}

template <bool kKeyed>
ALWAYS_INLINE void MaskedBlendRow(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n,
                                  uint8_t cap, v128_t capv, const BlockKey& k,
                                  const std::array<uint8_t, 3>& key) {
    int j = 0;
    for (; j + 16 <= n; j += 16, dst += 48, src += 48, mask += 16) {
        v128_t w = wasm_u8x16_min(Load(mask), capv);
        if (!wasm_v128_any_true(w)) continue;  // nothing of the block is drawn
        const v128_t a = Load(src), b = Load(src + 16), c = Load(src + 32);
        v128_t w0, w1, w2;
        Spread(w, w0, w1, w2);
        if constexpr (kKeyed) {
            // A key pixel's weight becomes 0, which leaves its bytes alone.
            const ByteMatches e(a, b, c, k);
            const uint64_t bytes = e.Bits();
            if (bytes == kWholeBlock) continue;
            if (KeyPixelBits(bytes) != 0) {
                v128_t m0, m1, m2;
                KeyBytes(e, m0, m1, m2);
                w0 = wasm_v128_andnot(w0, m0);
                w1 = wasm_v128_andnot(w1, m1);
                w2 = wasm_v128_andnot(w2, m2);
            }
        }
        Store(dst, Blend16(Load(dst), a, w0));
        Store(dst + 16, Blend16(Load(dst + 16), b, w1));
        Store(dst + 32, Blend16(Load(dst + 32), c, w2));
    }
    TailMaskedBlend(dst, src, mask, n - j, cap, kKeyed, key);
}

template <bool kKeyed>
void MaskedBlendRows(const ComposeRows& r, uint8_t cap, const std::array<uint8_t, 3>& key) {
    const BlockKey k(key);
    const v128_t capv = wasm_u8x16_splat(cap);
    for (ptrdiff_t i = 0; i < r.rows; ++i)
        MaskedBlendRow<kKeyed>(r.dst + i * r.dstStep, r.src + i * r.srcStep,
                               r.mask + i * r.maskStep, r.n, cap, capv, k, key);
}

void WasmMaskedBlendRows(const ComposeRows& r, uint8_t cap, bool keyed,
                         const std::array<uint8_t, 3>& key) {
    if (keyed)
        MaskedBlendRows<true>(r, cap, key);
    else
        MaskedBlendRows<false>(r, cap, key);
}

void WasmMaskedBlend(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n, uint8_t cap,
                     bool keyed, const std::array<uint8_t, 3>& key) {
    WasmMaskedBlendRows({dst, 0, src, 0, mask, 0, 1, n}, cap, keyed, key);
}

}  // namespace

const ComposeKernels& WasmComposeKernels() {
    static const ComposeKernels k{"wasm", WasmKeyedCopy, WasmMaskedBlend, WasmKeyedCopyRows,
                                  WasmMaskedBlendRows};
    return k;
}
#endif
