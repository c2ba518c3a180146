// Prints what the kernels the WebAssembly build writes in its own vectors give
// for a fixed, large set of cases. The glyph blend: glyphs of every width up
// to 70 pixels (short rows, whole vector blocks and the partial ones), every
// coverage level, pseudo-random pictures and colours, with and without the
// picture's mask, the glyph tint and a glyph source that keeps its glyphs'
// blend inputs. The row copy: every length up to 300 bytes. The composition
// kernels: compose_probe.cpp. The web build's run (under Node) must print the
// same lines as the native one.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/blit_rows.h"
#include "platform/fonts.h"
#include "tests/web/compose_probe.h"
#include "tests/web/probe_random.h"
#include "text/glyph_renderer.h"

namespace {

// One glyph per character code 'A' + width - 1: `width` pixels by 40 rows of
// pseudo-random coverage levels (0 to 64, with runs of empty rows and pixels).
class ProbeFont final : public RealizedFont {
public:
    ProbeFont(bool keepsGlyphs, uint64_t seed) : keepsGlyphs_(keepsGlyphs) {
        Lcg rng{seed};
        for (int w = 1; w <= kWidest; ++w) {
            Glyph& g = glyphs_[size_t(w - 1)];
            g.blackBoxX = w;
            g.blackBoxY = 40;
            g.rowBytes = (w + 3) & ~3;
            g.originY = 30;
            g.cellIncX = w + 1;
            g.coverage.assign(size_t(g.rowBytes) * 40, 0);
            for (int r = 0; r < 40; ++r) {
                if (r % 7 == 3) continue;  // an empty row
                for (int k = 0; k < w; ++k) {
                    uint32_t v = rng.Next();
                    g.coverage[size_t(r) * size_t(g.rowBytes) + size_t(k)] =
                        v % 5 == 0 ? 0 : uint8_t(v >> 8) % 65;
                }
            }
            if (keepsGlyphs_) PrepareGlyphAlphas(g);
        }
    }
    static constexpr int kWidest = 70;

    FontMetrics Metrics() override { return {30, 10, 40, 8}; }
    bool GetGlyph(uint32_t code, Glyph& out) override {
        const Glyph* g = Find(code);
        if (!g) return false;
        out = *g;
        out.alpha.clear();
        out.alpha3.clear();
        return true;
    }
    const Glyph* PeekGlyph(uint32_t code, bool& failed) override {
        failed = false;
        return keepsGlyphs_ ? Find(code) : nullptr;
    }
    int TextExtent(const std::string& bytes) override {
        int n = 0;
        for (char c : bytes)
            if (const Glyph* g = Find(uint8_t(c))) n += g->cellIncX;
        return n;
    }

private:
    const Glyph* Find(uint32_t code) const {
        const int w = int(code) - 'A' + 1;
        return w >= 1 && w <= kWidest ? &glyphs_[size_t(w - 1)] : nullptr;
    }
    bool keepsGlyphs_;
    Glyph glyphs_[kWidest];
};

uint64_t HashOf(const std::vector<uint8_t>& bytes, uint64_t h = 0xcbf29ce484222325ull) {
    for (uint8_t v : bytes) h = (h ^ v) * 0x100000001b3ull;
    return h;
}

uint64_t HashOf(const Bitmap& b) {
    return HashOf(b.mask, HashOf(b.pixels));
}

}  // namespace

int main() {
    for (int keeps = 0; keeps < 2; ++keeps)
        for (int masked = 0; masked < 2; ++masked)
            for (int tinted = 0; tinted < 2; ++tinted) {
                ProbeFont font(keeps != 0, 7);
                Lcg rng{uint64_t(1 + keeps * 4 + masked * 2 + tinted)};
                for (int width = 1; width <= ProbeFont::kWidest; ++width) {
                    Bitmap b;
                    b.CreateBlank(200, 60, masked != 0);
                    for (uint8_t& v : b.pixels) v = uint8_t(rng.Next() >> 7);
                    for (uint8_t& v : b.mask) v = uint8_t(rng.Next() >> 7);
                    b.glyphFlag = uint8_t(tinted);
                    for (int j = 0; j < 3; ++j) b.glyphTint[j] = uint16_t(int(rng.Next() % 9) - 4);
                    const std::string text(3, char('A' + width - 1));
                    // Clipped on the left and top, then whole, then clipped on the right.
                    RenderGlyphs(b, font, rng.Next() & 0xFFFFFF, text, -(width / 2), -5, -1,
                                 tinted != 0);
                    RenderGlyphs(b, font, rng.Next() & 0xFFFFFF, text, 200 - 2 * width, 10, -1,
                                 tinted != 0);
                    std::printf("glyphs keeps=%d mask=%d tint=%d width=%d %016llx\n", keeps, masked,
                                tinted, width, static_cast<unsigned long long>(HashOf(b)));
                }
            }
    // Each length copied between two buffers, at a few offsets, with the
    // bytes around the copy watched too.
    Lcg rng{99};
    for (size_t n = 0; n <= 300; ++n) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (size_t at = 0; at < 4; ++at) {
            std::vector<uint8_t> from(n + 40), to(n + 40);
            for (uint8_t& v : from) v = uint8_t(rng.Next() >> 9);
            for (uint8_t& v : to) v = uint8_t(rng.Next() >> 9);
            CopyRowBytes(to.data() + 8 + at, from.data() + 16 + 3 * at, n);
            h = HashOf(to, h);
        }
        std::printf("rows length=%zu %016llx\n", n, static_cast<unsigned long long>(h));
    }
    ProbeComposeKernels();
    return 0;
}
