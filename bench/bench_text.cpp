// Glyph drawing: the cache against rasterising every glyph, and a full-screen
// message against plain 16 x 16 blits.
#include <benchmark/benchmark.h>

#include <string>

#include "gfx/bitmap.h"
#include "gfx/blit.h"
#include "platform/shared/fonts_freetype.h"
#include "text/glyph_renderer.h"

namespace {

// Times text drawing on an 800 x 600 bitmap with one font realized from a fixed request. HanziText
// makes the two-byte text and DrawLines cuts it into rows for RenderGlyphs. The same 1000
// characters are drawn with a warm glyph cache and with the cache switched off, and a message of
// 480 characters is drawn with its shadow. Plain blits on the message's grid of cells give the
// reference. Items are characters or cells, so the rates compare directly.
FontRequest HeiRequest() {
    FontRequest r;
    r.faceBytes = "SimHei";
    r.height = 16;
    r.width = 8;
    r.charset = 134;
    r.pitchAndFamily = 0x31;
    return r;
}

// 1000 two-byte GB2312 characters, 40 different ones per line.
std::string HanziText(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // The trail byte runs through 94 values, 0xA1 to 0xFE, before the lead byte moves on; i =
        // 100 gives B1 A7. The pairs repeat after 8 * 94 = 752 characters.
        s += char(0xB0 + (i / 94) % 8);
        s += char(0xA1 + i % 94);
    }
    return s;
}

// Steps by whole two-byte characters, so no pair is split, and substr shortens the last row. Rows
// are 16 pixels high and wrap after 36, at 576, which keeps them within the 600 lines.
void DrawLines(Bitmap& b, RealizedFont& font, const std::string& text, int perLine) {
    for (size_t at = 0, line = 0; at < text.size(); at += size_t(perLine) * 2, ++line)
        RenderGlyphs(b, font, 0xFFFFFF, std::string_view(text).substr(at, size_t(perLine) * 2), 0,
                     int(line % 36) * 16, -1, false);
}

void BM_Draw1000Cached(benchmark::State& state) {
    FreeTypeFonts fonts;
    auto font = fonts.Realize(HeiRequest());
    Bitmap b;
    b.CreateBlank(800, 600, true);
    std::string text = HanziText(1000);
    DrawLines(b, *font, text, 50);  // warm the cache
    for (auto _ : state) DrawLines(b, *font, text, 50);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Draw1000Cached)->Unit(benchmark::kMicrosecond);

void BM_Draw1000Rasterised(benchmark::State& state) {
    FreeTypeFonts fonts;
    // Switched off before the font is realized, and no warming pass follows, since each glyph is
    // meant to be rasterised on every draw.
    fonts.SetCacheEnabled(false);
    auto font = fonts.Realize(HeiRequest());
    Bitmap b;
    b.CreateBlank(800, 600, true);
    std::string text = HanziText(1000);
    for (auto _ : state) DrawLines(b, *font, text, 50);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Draw1000Rasterised)->Unit(benchmark::kMicrosecond);

// 40 x 12 characters at once, cache warm: per message and per character.
void BM_FullScreenMessage(benchmark::State& state) {
    FreeTypeFonts fonts;
    auto font = fonts.Realize(HeiRequest());
    Bitmap b;
    b.CreateBlank(800, 600, true);
    b.textStyle = 2;
    std::string text = HanziText(480);
    // Warms the cache. The 480 characters all differ, being fewer than the 752 available.
    DrawLines(b, *font, text, 40);
    for (auto _ : state) {
        for (int line = 0; line < 12; ++line) {
            // 80 bytes are 40 characters; the twelfth line starts at byte 880 and is drawn at y =
            // 264.
            std::string_view piece = std::string_view(text).substr(size_t(line) * 80, 80);
            RenderGlyphs(b, *font, 0, piece, 1, line * 24 + 1, -1, false);  // the shadow
            // Drawn after the shadow, so the white text covers it and only the part offset by one
            // pixel stays visible.
            RenderGlyphs(b, *font, 0xFFFFFF, piece, 0, line * 24, -1, true);
        }
    }
    // Each character counts once, although it is drawn twice.
    state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_FullScreenMessage)->Unit(benchmark::kMicrosecond);

// The reference: one opaque 16 x 16 blit per character cell.
void BM_Opaque16x16Blit(benchmark::State& state) {
    Bitmap dst, src;
    dst.CreateBlank(800, 600, true);
    src.CreateBlank(16, 16, false);
    for (auto _ : state) {
        // 40 cells to a row, rows 24 pixels apart: cell 479 lands at (624, 264), like the last
        // character of the message.
        for (int i = 0; i < 480; ++i)
            CopyRectGdi(dst, src, int16_t((i % 40) * 16), int16_t((i / 40) * 24), 0, 0, 16, 16);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_Opaque16x16Blit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
