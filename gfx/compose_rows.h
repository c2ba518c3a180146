#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Fused row kernels of the composition: each reads a source row once and
// writes the destination row once, with no scratch rows between the steps.
// Rows hold n pixels (3n bytes, blue green red) and never overlap.
// The rows of one rectangle: `rows` rows of n pixels, each `dstStep`
// (`srcStep`, `maskStep`) bytes after the one before, negative for bitmaps
// stored bottom-up.
struct ComposeRows {
    uint8_t* dst;
    ptrdiff_t dstStep;
    const uint8_t* src;
    ptrdiff_t srcStep;
    const uint8_t* mask;
    ptrdiff_t maskStep;
    int rows, n;
};

struct ComposeKernels {
    const char* name;
    // Destination pixel j takes source pixel j unless that equals key.
    void (*keyedCopy)(uint8_t* dst, const uint8_t* src, int n, const std::array<uint8_t, 3>& key);
    // Destination pixel j is blended with source pixel j at weight
    // min(mask[j], cap) (BlendChannel's rule), or left alone where the weight
    // is 0 or, with `keyed`, where the source pixel equals key.
    void (*maskedBlend)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int n, uint8_t cap,
                        bool keyed, const std::array<uint8_t, 3>& key);
    // The two on every row of a rectangle in one call: a small box (a dirty
    // rectangle, a band of a few rows) costs one call per layer, not per row.
    void (*keyedCopyRows)(const ComposeRows& r, const std::array<uint8_t, 3>& key);
    void (*maskedBlendRows)(const ComposeRows& r, uint8_t cap, bool keyed,
                            const std::array<uint8_t, 3>& key);
};

// The plain per-pixel rule, one pixel at a time.
const ComposeKernels& ScalarComposeKernels();
// Sixteen pixels a step in 128-bit vectors: built for the baseline (SSE2 on
// x86-64), and for AVX2 where the processor has it (null elsewhere).
const ComposeKernels& BaselineComposeKernels();
// Both kernels in vectors, the keyed copy's key test too: the baseline where
// the target shuffles bytes in one instruction (SSSE3, NEON).
const ComposeKernels& VectorComposeKernels();
#ifdef __wasm_simd128__
// The web build's baseline, in WebAssembly's own instructions
// (compose_rows_wasm.cpp), arranged for what the browser compiles them to:
// fewer byte shuffles, key tests on whole pixels.
const ComposeKernels& WasmComposeKernels();
#endif
const ComposeKernels* Avx2ComposeKernels();
// The fastest set this processor runs, chosen once.
const ComposeKernels& ChosenComposeKernels();
