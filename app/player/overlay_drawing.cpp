/*
 * Paints the building blocks of panels and notices straight into a picture of three bytes a pixel:
 * a plain ground, blended boxes, shadowed text and scaled pictures. PanelFonts realizes a slot's
 * font on first use and keeps it together with its metrics and codepage. The same PanelFont should
 * go to WrapPanelText and DrawPanelText, so that lines are measured in the font they are drawn
 * with.
 */
#include "app/player/overlay_drawing.h"

#include <algorithm>

#include "platform/codepage_bytes.h"
#include "text/font_slots.h"
#include "text/glyph_renderer.h"
#include "vm/machine.h"

namespace {

constexpr uint32_t kShadowColour = 0x000000;

// A rectangle outside the picture comes back empty or inverted (650 to 700 in a 640-wide picture
// gives left 650, right 640), and the loops over it write no pixel.
PictureRect Clipped(const Bitmap& b, const PictureRect& r) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, int(b.width)),
            std::min(r.bottom, int(b.height))};
}

}  // namespace

void CoverPicture(Bitmap& picture) {
    // The game's text once showed through a quarter-dimmed picture, between
    // and behind the panel's lines; the panel now has a ground of its own.
    const uint8_t rgb[3] = {uint8_t(kPanelBackground), uint8_t(kPanelBackground >> 8),
                            uint8_t(kPanelBackground >> 16)};
    for (size_t i = 0; i + 2 < picture.pixels.size(); i += 3)
        for (int k = 0; k < 3; ++k) picture.pixels[i + size_t(k)] = rgb[k];
}

// Alpha 0 leaves the picture as it is and 255 replaces it. A byte of 200 under black at 190
// becomes 200 * 65 / 255 = 50.
void BlendBox(Bitmap& picture, const PictureRect& r, uint32_t colour, uint8_t alpha) {
    const PictureRect c = Clipped(picture, r);
    const uint8_t rgb[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
    for (int y = c.top; y < c.bottom; ++y) {
        uint8_t* p = picture.PixelAt(c.left, y);
        for (int x = c.left; x < c.right; ++x, p += 3)
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t((p[k] * (255 - alpha) + rgb[k] * alpha) / 255);
    }
}

PanelFont* PanelFonts::Realize(Machine& m, uint8_t slot) {
    if (slot >= fonts_.size()) return nullptr;
    if (tried_[slot]) return fonts_[slot].get();
    // Set before the attempt, so a failure is remembered too and later calls return null at once
    // instead of asking the platform on every draw. A slot that changes afterwards is not realized
    // again.
    tried_[slot] = true;
    FontSlot* f = GetFontSlot(m, slot);
    if (!f || !m.platform.fonts) return nullptr;
    auto font = std::make_unique<PanelFont>();
    font->font = m.platform.fonts->Realize(FontRequestOf(*f));
    if (!font->font) return nullptr;
    font->metrics = font->font->Metrics();
    font->codepage = CodepageOfCharset(f->charSet);
    // Callers advance from line to line by this height, so a font without one is refused.
    if (font->metrics.height <= 0) return nullptr;
    fonts_[slot] = std::move(font);
    return fonts_[slot].get();
}

// The font stays owned by this object. A 48-pixel font in slot 2 gives way to slot 0's, but slot
// 0's own is used at any height; if slot 0 has none, the tall one is used after all. Null means
// that neither could be realized.
PanelFont* PanelFonts::Of(Machine& m, uint8_t slot) {
    // Lines of a list: a font taller than this (a title's) gives way to slot 0's.
    constexpr int kTallest = 40;
    PanelFont* f = Realize(m, slot);
    if (f && (f->metrics.height <= kTallest || slot == 0)) return f;
    PanelFont* plain = Realize(m, 0);
    return plain ? plain : f;
}

void DrawPanelText(Bitmap& picture, PanelFont& font, std::string_view text, int x, int y,
                   uint32_t colour) {
    if (!font.font) return;
    // The shadow goes first so that the text covers it; it reaches one pixel further right and
    // down than the text.
    RenderGlyphs(picture, *font.font, kShadowColour, text, x + 1, y + 1, -1, false, font.codepage);
    RenderGlyphs(picture, *font.font, colour, text, x, y, -1, false, font.codepage);
}

// Breaks text in the font's codepage into lines by adding up character widths. The result has at
// least one line, even for empty text.
std::vector<std::string> WrapPanelText(PanelFont& font, std::string_view text, int width) {
    std::vector<std::string> lines(1);
    int used = 0;
    auto extent = [&](std::string_view s) {
        return font.font ? font.font->TextExtent(std::string(s)) : 0;
    };
    auto asciiLetter = [](std::string_view ch) {
        return ch.size() == 1 && static_cast<unsigned char>(ch[0]) > 0x20 &&
               static_cast<unsigned char>(ch[0]) < 0x80;
    };
    // Where the line's last word began (after its last space); npos: none.
    size_t wordStart = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        // Steps by whole characters, so a multi-byte one is never split between two lines.
        const size_t n = CharacterLength(text, i, font.codepage);
        const std::string_view ch = text.substr(i, n);
        i += n;
        if (ch == "\n") {
            lines.emplace_back();
            used = 0;
            wordStart = std::string::npos;
            continue;
        }
        // Other control bytes draw nothing.
        if (n == 1 && static_cast<unsigned char>(ch[0]) < 0x20) continue;
        // A space that would start a line is left out.
        if (ch == " " && lines.back().empty() && lines.size() > 1) continue;
        const int w = extent(ch);
        // A character wider than the whole width still goes on an empty line, as used is 0 there;
        // otherwise each try would only add another empty line.
        if (used > 0 && used + w > width) {
            // Latin words move whole to the next line ("another", never
            // "anot/her"); CJK text breaks between any two characters.
            std::string carried;
            // With 10-pixel letters and width 80, "say another" overflows at the "h": wordStart is
            // 4, "anot" is carried over and "say" stays behind. A word that began at position 0
            // has nowhere better to go and is cut where it overflows.
            if (asciiLetter(ch) && wordStart != std::string::npos && wordStart > 0 &&
                wordStart < lines.back().size()) {
                carried = lines.back().substr(wordStart);
                lines.back().resize(wordStart);
                while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
            }
            // The space becomes the break itself and is not carried to the new line.
            if (ch == " ") {
                while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
                lines.emplace_back();
                used = 0;
                wordStart = std::string::npos;
                continue;
            }
            lines.emplace_back(carried);
            // Measured again, because the running sum belonged to the line just ended.
            used = extent(carried);
            wordStart = carried.empty() ? std::string::npos : 0;
        }
        if (ch == " ") {
            wordStart = lines.back().size() + 1;
        } else if (!asciiLetter(ch)) {
            wordStart =
                lines.back().size() + ch.size();  // a line may break after any CJK character
        }
        lines.back() += ch;
        used += w;
    }
    return lines;
}

void DrawPanelPicture(Bitmap& picture, const PanelPicture& p, const PictureRect& r) {
    // A picture with fewer bytes than its size calls for is not drawn, which keeps the reads below
    // inside its data.
    if (p.width <= 0 || p.height <= 0 || p.rgb.size() < size_t(p.width) * size_t(p.height) * 3)
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const PictureRect c = Clipped(picture, r);
    for (int y = c.top; y < c.bottom; ++y) {
        // Takes the nearest source row, counted from the unclipped top so that a picture partly
        // off the edge keeps its scale. With 120 rows shown in 60, row 59 reads row 118; the
        // 64-bit product cannot overflow.
        const int sy = int(int64_t(y - r.top) * p.height / h);
        uint8_t* d = picture.PixelAt(c.left, y);
        for (int x = c.left; x < c.right; ++x, d += 3) {
            const int sx = int(int64_t(x - r.left) * p.width / w);
            const uint8_t* s = p.rgb.data() + (size_t(sy) * size_t(p.width) + size_t(sx)) * 3;
            // The source has its three bytes in the opposite order to the picture, so the first
            // and last change places.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}
