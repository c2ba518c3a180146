// Every set of fused composition kernels against the blend rule written out,
// on every destination byte, source byte and weight, and on key pixels that
// match in some bytes only, at every place of a vector block.
#include "gfx/compose_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// The rule itself: d + floor((c - d) * a / 256), modulo 256.
uint8_t RuleBlend(int d, int c, int a) {
    const int p = (c - d) * a;
    const int q = p >= 0 ? p / 256 : -((-p + 255) / 256);
    return uint8_t((d + q) & 0xFF);
}

std::vector<const ComposeKernels*> AllSets() {
    std::vector<const ComposeKernels*> sets{&ScalarComposeKernels(), &BaselineComposeKernels(),
                                            &VectorComposeKernels(), &ChosenComposeKernels()};
    if (const ComposeKernels* avx2 = Avx2ComposeKernels()) sets.push_back(avx2);
    return sets;
}

TEST(ComposeKernels, MaskedBlendOnEveryByteAndWeight) {
    // One row of 65536 pixels holds every pair of destination and source
    // byte (in each channel, shifted so the channels differ).
    constexpr int n = 65536;
    const std::array<uint8_t, 3> noKey{1, 2, 3};
    for (const ComposeKernels* k : AllSets()) {
        std::vector<uint8_t> dst(size_t(n) * 3), src(size_t(n) * 3), mask(static_cast<size_t>(n));
        for (int a = 0; a < 256; ++a) {
            for (int p = 0; p < n; ++p)
                for (int b = 0; b < 3; ++b) {
                    const int q = (p + b * 4099) & 0xFFFF;
                    dst[size_t(p) * 3 + b] = uint8_t(q);
                    src[size_t(p) * 3 + b] = uint8_t(q >> 8);
                    mask[size_t(p)] = uint8_t(a);
                }
            // The cap limits the weight: every weight once below and once at the cap.
            const uint8_t cap = a % 2 ? 255 : uint8_t(a);
            k->maskedBlend(dst.data(), src.data(), mask.data(), n, cap, false, noKey);
            for (int p = 0; p < n; ++p)
                for (int b = 0; b < 3; ++b) {
                    const int q = (p + b * 4099) & 0xFFFF;
                    if (dst[size_t(p) * 3 + b] != RuleBlend(q & 0xFF, q >> 8, a))
                        FAIL() << k->name << " d " << (q & 0xFF) << " c " << (q >> 8) << " a " << a;
                }
        }
    }
}

// Key pixels: all three bytes, two, one or none equal to the key, at every
// pixel of two vector blocks and a tail, over every row length up to 40.
TEST(ComposeKernels, KeyPixelsAreLeftAloneAndNoOthers) {
    const std::array<uint8_t, 3> key{7, 200, 0};
    for (const ComposeKernels* k : AllSets()) {
        for (int n = 1; n <= 40; ++n) {
            for (int kind = 0; kind < 5; ++kind) {
                std::vector<uint8_t> src(size_t(n) * 3), dst(size_t(n) * 3),
                    mask(static_cast<size_t>(n));
                std::vector<bool> isKey(static_cast<size_t>(n));
                for (int j = 0; j < n; ++j) {
                    // kind 0: every third pixel is the key; 1-3: byte kind-1
                    // differs by one; 4: every pixel is the key.
                    uint8_t* s = &src[size_t(j) * 3];
                    s[0] = key[0], s[1] = key[1], s[2] = key[2];
                    const bool keyed = kind == 4 || (kind == 0 && j % 3 == 0);
                    if (!keyed) {
                        const int b = kind >= 1 && kind <= 3 ? kind - 1 : j % 3;
                        s[b] = uint8_t(s[b] + 1 + j);
                        if (s[b] == key[size_t(b)]) ++s[b];
                    }
                    isKey[size_t(j)] = keyed;
                    for (int b = 0; b < 3; ++b) dst[size_t(j) * 3 + b] = uint8_t(90 + j + b);
                    mask[size_t(j)] = uint8_t(100 + j);
                }
                const std::string name = std::string(k->name) + " n " + std::to_string(n) +
                                         " kind " + std::to_string(kind);
                std::vector<uint8_t> copied = dst, blended = dst;
                k->keyedCopy(copied.data(), src.data(), n, key);
                k->maskedBlend(blended.data(), src.data(), mask.data(), n, 255, true, key);
                for (int j = 0; j < n; ++j)
                    for (int b = 0; b < 3; ++b) {
                        const size_t at = size_t(j) * 3 + b;
                        const uint8_t d = dst[at];
                        EXPECT_EQ(copied[at], isKey[size_t(j)] ? d : src[at])
                            << name << " px " << j;
                        EXPECT_EQ(blended[at],
                                  isKey[size_t(j)] ? d : RuleBlend(d, src[at], mask[size_t(j)]))
                            << name << " px " << j;
                    }
            }
        }
    }
}

// The rectangle kernels: every row of a bottom-up rectangle inside a larger
// picture as the rule gives it (key pixels keep the destination, the others
// are copied or blended at min(mask, cap)), and no byte outside it changed.
TEST(ComposeKernels, RectanglesOfRowsStoredBottomUp) {
    const std::array<uint8_t, 3> key{9, 8, 7};
    constexpr int width = 40, height = 8, x = 3, top = 5, rows = 4, n = 35;
    constexpr ptrdiff_t stride = width * 3;
    for (const ComposeKernels* k : AllSets())
        for (int op = 0; op < 3; ++op) {
            std::vector<uint8_t> dst(size_t(stride) * height), src(dst.size()),
                mask(size_t(width) * height);
            for (size_t i = 0; i < dst.size(); ++i) {
                dst[i] = uint8_t(i * 7 + 3);
                src[i] = uint8_t(i * 11 + 5);
            }
            for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i * 37);
            for (int p = 0; p < width * height; p += 3)
                std::copy(key.begin(), key.end(), &src[size_t(p) * 3]);
            const std::vector<uint8_t> before = dst;
            const size_t first = size_t(top) * size_t(stride) + x * 3;
            const ComposeRows r{dst.data() + first,
                                -stride,
                                src.data() + first,
                                -stride,
                                mask.data() + size_t(top) * width + x,
                                -ptrdiff_t(width),
                                rows,
                                n};
            const uint8_t cap = 180;
            if (op == 0)
                k->keyedCopyRows(r, key);
            else
                k->maskedBlendRows(r, cap, op == 2, key);
            for (int y = 0; y < height; ++y)
                for (int j = 0; j < width; ++j) {
                    const bool inside = y <= top && y > top - rows && j >= x && j < x + n;
                    const size_t at = (size_t(y) * width + size_t(j)) * 3;
                    const bool keyed =
                        src[at] == key[0] && src[at + 1] == key[1] && src[at + 2] == key[2];
                    const int w = std::min<int>(mask[size_t(y) * width + size_t(j)], cap);
                    for (int b = 0; b < 3; ++b) {
                        const uint8_t d = before[at + size_t(b)], c = src[at + size_t(b)];
                        uint8_t want = d;
                        if (inside && op == 0 && !keyed) want = c;
                        if (inside && op > 0 && !(op == 2 && keyed)) want = RuleBlend(d, c, w);
                        ASSERT_EQ(dst[at + size_t(b)], want)
                            << k->name << " op " << op << " y " << y << " x " << j;
                    }
                }
        }
}

}  // namespace
