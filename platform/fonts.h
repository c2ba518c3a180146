#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What CreateFontA gets from a font slot.
struct FontRequest {
    std::string faceBytes;  // face name in the charset's code page
    int height = 0;         // positive: cell height (ascent + descent)
    int width = 0;          // 0 keeps the aspect; else the average character width
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charset = 134;  // 134 GB2312, 128 Shift-JIS, 136, 129, 0
    uint8_t pitchAndFamily = 0;
};

// GGO_GRAY8_BITMAP: coverage 0..64, rows top first, each row padded to 4 bytes.
struct Glyph {
    int blackBoxX = 0, blackBoxY = 0;  // size 0 for a blank glyph
    int originX = 0, originY = 0;      // originY measured up from the baseline
    int cellIncX = 0;
    int rowBytes = 0;
    std::vector<uint8_t> coverage;
    // The blend's inputs, made once by glyph sources that keep their glyphs
    // (PrepareGlyphAlphas): per pixel the alpha of its level (64 -> 255,
    // otherwise level * 4), blackBoxX per row; then each alpha three times,
    // blackBoxX * 3 per row. Empty when the renderer is left to make them.
    std::vector<uint8_t> alpha, alpha3;
};

inline void PrepareGlyphAlphas(Glyph& g) {
    g.alpha.clear();
    g.alpha3.clear();
    if (g.blackBoxX <= 0 || g.blackBoxY <= 0 || g.rowBytes < g.blackBoxX ||
        g.coverage.size() < size_t(g.rowBytes) * size_t(g.blackBoxY))
        return;
    g.alpha.resize(size_t(g.blackBoxX) * size_t(g.blackBoxY));
    g.alpha3.resize(g.alpha.size() * 3);
    for (int r = 0; r < g.blackBoxY; ++r)
        for (int k = 0; k < g.blackBoxX; ++k) {
            uint8_t level = g.coverage[size_t(r) * size_t(g.rowBytes) + size_t(k)];
            uint8_t a = uint8_t(level >= 64 ? 255 : level * 4);
            size_t i = size_t(r) * size_t(g.blackBoxX) + size_t(k);
            g.alpha[i] = a;
            g.alpha3[i * 3] = g.alpha3[i * 3 + 1] = g.alpha3[i * 3 + 2] = a;
        }
}

struct FontMetrics {
    int ascent = 0, descent = 0, height = 0, aveCharWidth = 0;
};

// A realised font (HFONT selected into a DC).
class RealizedFont {
public:
    virtual ~RealizedFont() = default;
    virtual FontMetrics Metrics() = 0;
    // `code` is a byte or (lead << 8 | trail) of the font's code page. False when
    // no glyph can be produced.
    virtual bool GetGlyph(uint32_t code, Glyph& out) = 0;
    // The same glyph without a copy, valid until the next call on this font;
    // null when the source keeps no glyphs (the caller then uses GetGlyph).
    virtual const Glyph* PeekGlyph(uint32_t /*code*/, bool& failed) {
        failed = false;
        return nullptr;
    }
    // Sum of the integer advances of the text's characters.
    virtual int TextExtent(const std::string& bytes) = 0;
    // Whether the face has a glyph of its own for `code` (not the box it draws
    // for a character it lacks). Sources that cannot tell say true.
    virtual bool HasGlyph(uint32_t /*code*/) { return true; }
};

// One entry of the face list (EnumFontFamiliesExA).
struct FaceInfo {
    std::string nameBytes;  // in code page 932
    uint8_t family = 0;
    int width = 0, height = 0;
};

class Fonts {
public:
    virtual ~Fonts() = default;
    virtual std::unique_ptr<RealizedFont> Realize(const FontRequest& request) = 0;
    virtual std::vector<FaceInfo> EnumerateJapaneseFaces() = 0;
};
