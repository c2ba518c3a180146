#include "gfx/compose_rows.h"

#include <cstring>

#include "gfx/blit.h"

#ifdef __x86_64__
#include <immintrin.h>
#endif

// The vector kernels are written once with the compiler's vector extensions
// and built twice: for the baseline target and, on x86-64, with AVX2 (byte
// shuffles and three-operand forms), picked at run time. Both give the bytes
// of the per-pixel rule; the tables in the tests check every byte and weight.
#if defined(__GNUC__) && defined(__x86_64__)
#define COMPOSE_X86 1
// Lets a single function use AVX2 instructions while the rest is built for the baseline. Such a
// function may run only after the processor check in Avx2ComposeKernels.
#define AVX2_TARGET __attribute__((target("avx2")))
#endif
#define ALWAYS_INLINE inline __attribute__((always_inline))

namespace {

using U8x16 = uint8_t __attribute__((vector_size(16)));
using U8x8 = uint8_t __attribute__((vector_size(8)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U32x4 = uint32_t __attribute__((vector_size(16)));

// Copying through memcpy allows any address; a row that advances 48 bytes from an arbitrary pixel
// has no alignment to rely on.
ALWAYS_INLINE U8x16 Load(const uint8_t* p) {
    U8x16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ALWAYS_INLINE void Store(uint8_t* p, U8x16 v) {
    std::memcpy(p, &v, sizeof v);
}

ALWAYS_INLINE bool AllZero(U8x16 v) {
    uint64_t a, b;
    std::memcpy(&a, &v, 8);
    std::memcpy(&b, reinterpret_cast<const uint8_t*>(&v) + 8, 8);
    return (a | b) == 0;
}

// Bits 8-15 of the 16-bit product of the difference and the weight, added
// to the destination byte: BlendChannel on 16 bytes.
ALWAYS_INLINE U8x16 Blend16(U8x16 d, U8x16 s, U8x16 w) {
    // Bytes are widened to 16-bit lanes so that the product keeps bits 8-15. A negative difference
    // wraps harmlessly: d 200, s 100, w 128 gives -100 * 128 = -12800, stored as 52736; shifted by
    // 8 that is 206, and 200 + 206 = 406.
    const U16x8 dl =
        __builtin_convertvector(__builtin_shufflevector(d, d, 0, 1, 2, 3, 4, 5, 6, 7), U16x8);
    const U16x8 dh =
        __builtin_convertvector(__builtin_shufflevector(d, d, 8, 9, 10, 11, 12, 13, 14, 15), U16x8);
    const U16x8 sl =
        __builtin_convertvector(__builtin_shufflevector(s, s, 0, 1, 2, 3, 4, 5, 6, 7), U16x8);
    const U16x8 sh =
        __builtin_convertvector(__builtin_shufflevector(s, s, 8, 9, 10, 11, 12, 13, 14, 15), U16x8);
    const U16x8 wl =
        __builtin_convertvector(__builtin_shufflevector(w, w, 0, 1, 2, 3, 4, 5, 6, 7), U16x8);
    const U16x8 wh =
        __builtin_convertvector(__builtin_shufflevector(w, w, 8, 9, 10, 11, 12, 13, 14, 15), U16x8);
    const U16x8 rl = dl + (((sl - dl) * wl) >> 8);
    const U16x8 rh = dh + (((sh - dh) * wh) >> 8);
    // The conversion keeps the low byte of each lane, so 406 becomes 150, which is 200 - 50. A
    // saturating conversion would give 255 here.
    const U8x8 ol = __builtin_convertvector(rl, U8x8), oh = __builtin_convertvector(rh, U8x8);
    return __builtin_shufflevector(ol, oh, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// One byte per pixel of a 16-pixel block (a, b, c: its 48 bytes), 0xFF where
// the pixel equals the key. Each group of four pixels is spread to 32-bit
// lanes (the red byte twice, as in key32) and compared at once.
ALWAYS_INLINE U8x16 KeyPixels(U8x16 a, U8x16 b, U8x16 c, uint32_t key32) {
    const U32x4 k = {key32, key32, key32, key32};
    // Four pixels take 12 bytes, so the groups start at bytes 0, 12, 24 and 36 of the block. The
    // second and third groups straddle two vectors; an index of 16 or more picks from the second
    // argument.
    const U8x16 g0 =
        __builtin_shufflevector(a, a, 0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11);
    const U8x16 g1 = __builtin_shufflevector(a, b, 12, 13, 14, 14, 15, 16, 17, 17, 18, 19, 20, 20,
                                             21, 22, 23, 23);
    const U8x16 g2 =
        __builtin_shufflevector(b, c, 8, 9, 10, 10, 11, 12, 13, 13, 14, 15, 16, 16, 17, 18, 19, 19);
    const U8x16 g3 =
        __builtin_shufflevector(c, c, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14, 15, 15);
    // Each equal lane becomes all ones and each other lane zero, so any one of its bytes stands
    // for the pixel.
    const U8x16 e0 = U8x16(U32x4(g0) == k), e1 = U8x16(U32x4(g1) == k);
    const U8x16 e2 = U8x16(U32x4(g2) == k), e3 = U8x16(U32x4(g3) == k);
    // Takes byte 0 of each of the eight lanes. The trailing zeros only fill the vector; the final
    // shuffle reads just the first eight bytes of each half.
    const U8x16 p01 =
        __builtin_shufflevector(e0, e1, 0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0);
    const U8x16 p23 =
        __builtin_shufflevector(e2, e3, 0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0);
    return __builtin_shufflevector(p01, p23, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22,
                                   23);
}

// A byte per pixel to the three bytes of each pixel, as three vectors.
ALWAYS_INLINE void Spread(U8x16 p, U8x16& x0, U8x16& x1, U8x16& x2) {
    // Output byte i takes pixel i / 3. Pixels 5 and 10 are split across vectors: byte 15 ends x0
    // with the first byte of pixel 5, and x1 opens with its other two.
    x0 = __builtin_shufflevector(p, p, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    x1 = __builtin_shufflevector(p, p, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    x2 = __builtin_shufflevector(p, p, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15,
                                 15);
}

// Repeats the third key byte in the top byte, because the lanes it is compared with repeat it as
// well: key {1, 2, 3} gives 0x03030201. The low-byte-first order matches how x86 reads the lanes
// from memory.
uint32_t Key32(const std::array<uint8_t, 3>& key) {
    return uint32_t(key[0]) | uint32_t(key[1]) << 8 | uint32_t(key[2]) << 16 |
           uint32_t(key[2]) << 24;
}

inline bool IsKey(const uint8_t* p, const std::array<uint8_t, 3>& key) {
    return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
}

// Also finishes the last 0 to 15 pixels of a vector row; with n at 0 it touches nothing.
void ScalarKeyedCopy(uint8_t* dst, const uint8_t* src, int n, const std::array<uint8_t, 3>& key) {
    for (int j = 0; j < n; ++j, dst += 3, src += 3)
        if (!IsKey(src, key)) std::memcpy(dst, src, 3);
}

void ScalarMaskedBlend(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n, uint8_t cap,
                       bool keyed, const std::array<uint8_t, 3>& key) {
    for (int j = 0; j < n; ++j, dst += 3, src += 3) {
        // The cap limits the mask weight, so mask 200 with cap 128 blends at 128, and mask 50
        // stays at 50.
        const int w = mask[j] < cap ? mask[j] : cap;
        if (w == 0 || (keyed && IsKey(src, key))) continue;
        for (int b = 0; b < 3; ++b) dst[b] = BlendChannel(dst[b], src[b], w);
    }
}

ALWAYS_INLINE void MaskedBlendBody(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n,
                                   uint8_t cap, bool keyed, const std::array<uint8_t, 3>& key) {
    const uint32_t key32 = Key32(key);
    // Adding a scalar to a zero vector copies the cap into all 16 lanes; the comparison below then
    // picks the smaller byte lane by lane, unsigned.
    const U8x16 capv = U8x16{} + cap;
    int j = 0;
    for (; j + 16 <= n; j += 16, dst += 48, src += 48, mask += 16) {
        const U8x16 m = Load(mask);
        U8x16 w = m < capv ? m : capv;
        // Tested before the source is loaded, so transparent stretches cost only the mask read.
        // The loop header still advances the pointers on continue.
        if (AllZero(w)) continue;  // nothing of the block is drawn
        const U8x16 a = Load(src), b = Load(src + 16), c = Load(src + 32);
        if (keyed) {
            // A key pixel gets weight 0, and a blend with weight 0 returns the destination byte,
            // so no separate selection is needed.
            w &= ~KeyPixels(a, b, c, key32);
            if (AllZero(w)) continue;
        }
        U8x16 w0, w1, w2;
        Spread(w, w0, w1, w2);
        Store(dst, Blend16(Load(dst), a, w0));
        Store(dst + 16, Blend16(Load(dst + 16), b, w1));
        Store(dst + 32, Blend16(Load(dst + 32), c, w2));
    }
    // The pointers already stand past the finished blocks, so only the count is adjusted: n = 40
    // leaves 8 pixels after two blocks.
    ScalarMaskedBlend(dst, src, mask, n - j, cap, keyed, key);
}

void BaselineMaskedBlend(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n, uint8_t cap,
                         bool keyed, const std::array<uint8_t, 3>& key) {
#if !defined(__wasm_simd128__) && !defined(__SSSE3__) && !defined(__ARM_NEON)
    // Without a byte shuffle (SSE2) the key test of a vector block costs more
    // than the whole per-pixel blend (2.4 times its time in bench_compose_rows).
    if (keyed) return ScalarMaskedBlend(dst, src, mask, n, cap, keyed, key);
#endif
    MaskedBlendBody(dst, src, mask, n, cap, keyed, key);
}

// The keyed copy in vectors: the key test of KeyPixels, then each byte from the
// source or, at key pixels, from the destination. Worth it only where the
// target shuffles bytes in one instruction (WebAssembly's SIMD128, SSSE3, NEON).
// Most blocks hold no byte of the key or are the key throughout: three byte
// compares tell those apart before the pixels are sorted out.
void VectorKeyedCopy(uint8_t* dst, const uint8_t* src, int n, const std::array<uint8_t, 3>& key) {
    const uint32_t key32 = Key32(key);
    // The key's bytes as they fall in each of a block's three vectors (each
    // starts one byte further into a pixel than the one before).
    const U8x16 k = {key[0], key[1], key[2]};
    const U8x16 ka = __builtin_shufflevector(k, k, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0);
    const U8x16 kb = __builtin_shufflevector(k, k, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1);
    const U8x16 kc = __builtin_shufflevector(k, k, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2);
    int j = 0;
    for (; j + 16 <= n; j += 16, dst += 48, src += 48) {
        const U8x16 a = Load(src), b = Load(src + 16), c = Load(src + 32);
        const U8x16 ea = U8x16(a == ka), eb = U8x16(b == kb), ec = U8x16(c == kc);
        if (AllZero(ea | eb | ec)) {  // not one byte of the key: the source block
            Store(dst, a);
            Store(dst + 16, b);
            Store(dst + 32, c);
            continue;
        }
        if (AllZero(~(ea & eb & ec))) continue;  // the key throughout
        const U8x16 keyed = KeyPixels(a, b, c, key32);
        if (AllZero(keyed)) {  // no key pixel: the source block as it is
            Store(dst, a);
            Store(dst + 16, b);
            Store(dst + 32, c);
            continue;
        }
        if (AllZero(~keyed)) continue;
        U8x16 k0, k1, k2;
        Spread(keyed, k0, k1, k2);
        Store(dst, (a & ~k0) | (Load(dst) & k0));
        Store(dst + 16, (b & ~k1) | (Load(dst + 16) & k1));
        Store(dst + 32, (c & ~k2) | (Load(dst + 32) & k2));
    }
    ScalarKeyedCopy(dst, src, n - j, key);
}

#ifdef COMPOSE_X86
// The same steps in AVX2 intrinsics: the byte shuffles are single
// instructions, and each 16-byte blend runs in one 256-bit register of
// 16-bit lanes.
AVX2_TARGET inline __m128i Blend16Avx2(__m128i d, __m128i s, __m128i w) {
    const __m256i dd = _mm256_cvtepu8_epi16(d);
    const __m256i ss = _mm256_cvtepu8_epi16(s);
    const __m256i ww = _mm256_cvtepu8_epi16(w);
    __m256i r = _mm256_add_epi16(
        dd, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(ss, dd), ww), 8));
    r = _mm256_and_si256(r, _mm256_set1_epi16(0xFF));
    r = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0x08);
    return _mm256_castsi256_si128(r);
}

AVX2_TARGET inline __m128i KeyPixelsAvx2(__m128i a, __m128i b, __m128i c, __m128i key) {
    // One index table serves all four groups, since each is first shifted so that its first pixel
    // starts at byte 0.
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11);
    const __m128i e0 = _mm_cmpeq_epi32(_mm_shuffle_epi8(a, lanes), key);
    const __m128i e1 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), lanes), key);
    const __m128i e2 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), lanes), key);
    const __m128i e3 = _mm_cmpeq_epi32(_mm_shuffle_epi8(_mm_srli_si128(c, 4), lanes), key);
    // Signed packing keeps -1 as -1 and 0 as 0, so the lane masks narrow to one byte per pixel, in
    // pixel order.
    return _mm_packs_epi16(_mm_packs_epi32(e0, e1), _mm_packs_epi32(e2, e3));
}

// Uses the same index tables as Spread; the two must stay in step.
AVX2_TARGET inline void SpreadAvx2(__m128i p, __m128i& x0, __m128i& x1, __m128i& x2) {
    x0 = _mm_shuffle_epi8(p, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5));
    x1 = _mm_shuffle_epi8(p, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10));
    x2 = _mm_shuffle_epi8(
        p, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15));
}

AVX2_TARGET inline __m128i LoadX(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

AVX2_TARGET inline void StoreX(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

AVX2_TARGET void Avx2KeyedCopy(uint8_t* dst, const uint8_t* src, int n,
                               const std::array<uint8_t, 3>& key) {
    const __m128i k = _mm_set1_epi32(int(Key32(key)));
    int j = 0;
    for (; j + 16 <= n; j += 16, dst += 48, src += 48) {
        const __m128i a = LoadX(src), b = LoadX(src + 16), c = LoadX(src + 32);
        const __m128i keep = KeyPixelsAvx2(a, b, c, k);
        // One bit per pixel, set for a key pixel. The two uniform cases avoid reading the
        // destination: 0 stores the source block whole, 0xFFFF leaves the destination untouched.
        const int bits = _mm_movemask_epi8(keep);
        if (bits == 0) {  // no key pixel: the source block as it is
            StoreX(dst, a);
            StoreX(dst + 16, b);
            StoreX(dst + 32, c);
            continue;
        }
        if (bits == 0xFFFF) continue;
        __m128i k0, k1, k2;
        SpreadAvx2(keep, k0, k1, k2);
        // Where the mask byte is set the second operand wins, so key pixels keep the destination
        // and the others take the source.
        StoreX(dst, _mm_blendv_epi8(a, LoadX(dst), k0));
        StoreX(dst + 16, _mm_blendv_epi8(b, LoadX(dst + 16), k1));
        StoreX(dst + 32, _mm_blendv_epi8(c, LoadX(dst + 32), k2));
    }
    ScalarKeyedCopy(dst, src, n - j, key);
}

AVX2_TARGET void Avx2MaskedBlend(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n,
                                 uint8_t cap, bool keyed, const std::array<uint8_t, 3>& key) {
    const __m128i k = _mm_set1_epi32(int(Key32(key)));
    // The cast only changes the type: a cap of 200 keeps its bits, and the minimum below compares
    // unsigned.
    const __m128i capv = _mm_set1_epi8(char(cap));
    int j = 0;
    for (; j + 16 <= n; j += 16, dst += 48, src += 48, mask += 16) {
        __m128i w = _mm_min_epu8(LoadX(mask), capv);
        if (_mm_testz_si128(w, w)) continue;  // nothing of the block is drawn
        const __m128i a = LoadX(src), b = LoadX(src + 16), c = LoadX(src + 32);
        if (keyed) {
            // The first operand is the one inverted, so this keeps weights where the pixel is not
            // the key; swapping the operands would break it.
            w = _mm_andnot_si128(KeyPixelsAvx2(a, b, c, k), w);
            if (_mm_testz_si128(w, w)) continue;
        }
        __m128i w0, w1, w2;
        SpreadAvx2(w, w0, w1, w2);
        StoreX(dst, Blend16Avx2(LoadX(dst), a, w0));
        StoreX(dst + 16, Blend16Avx2(LoadX(dst + 16), b, w1));
        StoreX(dst + 32, Blend16Avx2(LoadX(dst + 32), c, w2));
    }
    ScalarMaskedBlend(dst, src, mask, n - j, cap, keyed, key);
}
#endif

// A set's row kernels over the rows of a rectangle.
template <void (*kRow)(uint8_t*, const uint8_t*, int, const std::array<uint8_t, 3>&)>
void KeyedCopyRows(const ComposeRows& r, const std::array<uint8_t, 3>& key) {
    for (ptrdiff_t i = 0; i < r.rows; ++i)
        kRow(r.dst + i * r.dstStep, r.src + i * r.srcStep, r.n, key);
}

template <void (*kRow)(uint8_t*, const uint8_t*, const uint8_t*, int, uint8_t, bool,
                       const std::array<uint8_t, 3>&)>
void MaskedBlendRows(const ComposeRows& r, uint8_t cap, bool keyed,
                     const std::array<uint8_t, 3>& key) {
    for (ptrdiff_t i = 0; i < r.rows; ++i)
        kRow(r.dst + i * r.dstStep, r.src + i * r.srcStep, r.mask + i * r.maskStep, r.n, cap, keyed,
             key);
}

}  // namespace

const ComposeKernels& ScalarComposeKernels() {
    static const ComposeKernels k{"scalar", ScalarKeyedCopy, ScalarMaskedBlend,
                                  KeyedCopyRows<ScalarKeyedCopy>,
                                  MaskedBlendRows<ScalarMaskedBlend>};
    return k;
}

const ComposeKernels& BaselineComposeKernels() {
#if defined(__wasm_simd128__)
    return WasmComposeKernels();
#elif defined(__SSSE3__) || defined(__ARM_NEON)
    return VectorComposeKernels();
#else
    // Without a byte shuffle (SSE2) the key test of a vector block costs more
    // than the plain per-pixel test, so the baseline keeps that one scalar.
    static const ComposeKernels k{"baseline", ScalarKeyedCopy, BaselineMaskedBlend,
                                  KeyedCopyRows<ScalarKeyedCopy>,
                                  MaskedBlendRows<BaselineMaskedBlend>};
    return k;
#endif
}

const ComposeKernels& VectorComposeKernels() {
    static const ComposeKernels k{"vector", VectorKeyedCopy, BaselineMaskedBlend,
                                  KeyedCopyRows<VectorKeyedCopy>,
                                  MaskedBlendRows<BaselineMaskedBlend>};
    return k;
}

const ComposeKernels* Avx2ComposeKernels() {
#ifdef COMPOSE_X86
    static const ComposeKernels k{"avx2", Avx2KeyedCopy, Avx2MaskedBlend,
                                  KeyedCopyRows<Avx2KeyedCopy>, MaskedBlendRows<Avx2MaskedBlend>};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &k;
#endif
    return nullptr;
}

const ComposeKernels& ChosenComposeKernels() {
    // Evaluated on the first call only; later calls return the same table. The scalar table is
    // never chosen here and has to be asked for by name.
    static const ComposeKernels& chosen =
        Avx2ComposeKernels() ? *Avx2ComposeKernels() : BaselineComposeKernels();
    return chosen;
}
