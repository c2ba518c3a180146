#include "platform/shared/fonts_freetype.h"

#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/shared/codepage.h"
#include "platform/shared/font_cell_units.h"
#include "platform/shared/font_face_file.h"
#include "platform/shared/font_substitutes.h"
#include "platform/shared/fontconfig_values.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The player page fetches a face when the engine first opens it (player.js's
// vomarinFetchFace, a synchronous request: the engine's call stack here may
// hold frames the page's waits cannot unwind), so a visit downloads only the
// faces its game uses, and of a large face only the glyphs of the code page
// its slot decodes. The answer says where the page put it: 2 at
// "FILE#INDEX@CODEPAGE" (the face's glyphs of that code page, in a file of
// one face), 1 at "FILE#INDEX" (a face of a collection alone), 0 at FILE
// itself. The outlines, boxes and advances are the catalog face's own, so it
// draws as on the desktop (tests/web/faceextracts.sh). Without a page (the
// runner, which puts every face in beforehand) nothing is fetched.
EM_JS(int, vomarin_font_needed, (const char* file, int index, int codepage), {
    return Module.vomarinFetchFace ? Module.vomarinFetchFace(UTF8ToString(file), index, codepage)
                                   : 0;
});
#endif

namespace {

// A player without the CJK fonts sees empty message windows; say once per
// language which Debian package brings the faces the games expect.
void WarnMissingLanguage(const char* lang, bool noFaceAtAll) {
    // Lives as long as the process, so a second FreeTypeFonts object does not repeat a warning.
    static std::set<std::string> warned;
    if (!warned.insert(lang).second) return;
    std::string l = lang;
    // The prefix test lets one branch serve both zh-cn and zh-tw.
    const char* package = l == "ja"               ? "fonts-ipafont"
                          : l.rfind("zh", 0) == 0 ? "fonts-wqy-zenhei"
                          : l == "ko"             ? "fonts-noto-cjk"
                                                  : nullptr;
    // A language without a package here, such as "en", stays silent.
    if (!package) return;
    std::fprintf(
        stderr,
        "vomarin: %s; texts of language \"%s\" will not show. Install the package %s "
        "(sudo apt-get install %s) or give a folder of fonts with --font-dir.\n",
        noFaceAtAll ? "no font is installed" : "no installed font covers the game's characters",
        lang, package, package);
}

// GDI character set numbers as fontconfig language tags. A number not listed counts as English, so
// the fallback search still has a language to test for.
const char* LangOfCharset(uint8_t charset) {
    switch (charset) {
        case 128:
            return "ja";
        case 129:
            return "ko";
        case 134:
            return "zh-cn";
        case 136:
            return "zh-tw";
        default:
            return "en";
    }
}

// The generic family that GDI's family bits (FF_ROMAN, FF_SWISS, ...) stand for.
const char* GenericOfFamily(uint8_t pitchAndFamily) {
    // The family sits in the high four bits; the low two carry the pitch, which FindFallback reads
    // separately.
    switch (pitchAndFamily & 0xF0) {
        case 0x10:
            return "serif";
        case 0x30:
            return "monospace";
        case 0x40:
            return "cursive";
        case 0x50:
            return "fantasy";
        default:
            return "sans-serif";
    }
}

// Only FcLangDifferentLang is a miss, so a face listed for another territory of the same language
// still counts: a zh-cn face passes for zh-tw. The language set belongs to the pattern and must
// not be freed here.
bool CoversLang(FcPattern* font, const char* lang) {
    FcLangSet* ls = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &ls) != FcResultMatch || !ls) return false;
    return FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(lang)) != FcLangDifferentLang;
}

// A pattern that lacks the property counts as not being an outline font.
bool IsOutline(FcPattern* font) {
    FcBool outline = FcFalse;
    return FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

// What a finished bitmap depends on. Two fonts realized separately with the same values share
// their glyphs. The code page belongs here because the same code decodes to different characters
// under different pages.
struct GlyphKey {
    int face;
    long emX, emY;  // 26.6 pixels
    bool bold, italic;
    int codepage;
    uint32_t code;
    bool operator==(const GlyphKey&) const = default;
};

// Equality compares the whole key, so a field left out of this hash would cost only collisions,
// while a field missing from GlyphKey itself would return the wrong bitmap.
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        size_t h = std::hash<uint64_t>()((uint64_t(k.code) << 32) ^ uint64_t(k.face) << 20 ^
                                         uint64_t(k.codepage));
        h ^= std::hash<uint64_t>()((uint64_t(k.emX) << 32) ^ uint64_t(k.emY) << 2 ^
                                   (k.bold ? 1u : 0u) ^ (k.italic ? 2u : 0u)) +
             0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
};

// Beyond this many glyphs, or this many bytes of them, the cache starts again;
// a game shows far fewer distinct characters in one font and size.
constexpr size_t kCacheLimit = 1 << 16;
// 64 MiB. The limit is tested before an insert, so the last glyph added may carry the total a
// little past it.
constexpr size_t kCacheBytes = size_t(64) << 20;

}  // namespace

struct FreeTypeFonts::Impl {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::string fontDir;
    FaceSubstitutes substitutes;
    // By file, index and (in the web build, where a slot's code page may
    // have a face file of its own) code page.
    std::map<std::tuple<std::string, int, int>, std::pair<int, FT_Face>> faces;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> cache;
    size_t cacheBytes = 0;
    bool cacheEnabled = true;
    // Counts successful renders; cache hits add nothing, and clearing the cache does not reset it.
    uint64_t rasterised = 0;

    // Ends the life of any glyph pointer that Find handed out of the cache.
    void ClearCache() {
        cache.clear();
        cacheBytes = 0;
    }

    ~Impl() {
        // Faces go first: FT_Done_FreeType also destroys faces still open, and calling
        // FT_Done_Face after it would touch freed memory.
        for (auto& [key, entry] : faces) FT_Done_Face(entry.second);
        if (library) FT_Done_FreeType(library);
        if (config) FcConfigDestroy(config);
    }

    // The face of a file, opened once (for the code page of the slot that
    // draws with it, which only the web build tells apart); its id keys the
    // glyph cache.
    std::pair<int, FT_Face> OpenFace(const std::string& file, int index, int codepage) {
#ifndef __EMSCRIPTEN__
        codepage = 0;
#endif
        auto key = std::make_tuple(file, index, codepage);
        if (auto it = faces.find(key); it != faces.end()) return it->second;
        FT_Face face = nullptr;
        std::string path = file;
        int faceIndex = index;
#ifdef __EMSCRIPTEN__
        switch (vomarin_font_needed(file.c_str(), index, codepage)) {
            case 2:
                path = file + "#" + std::to_string(index) + "@" + std::to_string(codepage);
                faceIndex = 0;
                break;
            case 1:
                path = file + "#" + std::to_string(index);
                faceIndex = 0;
                break;
            default:
                break;
        }
#endif
        if (!library || OpenFontFaceFile(library, path, faceIndex, &face) != 0)
            return {-1, nullptr};
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return {-1, nullptr};
        }
        int id = int(faces.size());
        faces.emplace(key, std::make_pair(id, face));
        return {id, face};
    }

    // A plain prefix test. It relies on the '/' the constructor puts at the end of fontDir, so
    // "/a/fonts/" does not match "/a/fonts2/x.ttf".
    bool InFontDir(const std::string& file) const {
        return !fontDir.empty() && file.compare(0, fontDir.size(), fontDir) == 0;
    }

    // The best style of an installed family: fonts from --font-dir first, then
    // the nearest weight, then the wanted slant. False when the family is not there.
    bool FindFamily(const std::string& family, int fcWeight, bool italic, ResolvedFace& out) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                           FC_OUTLINE, nullptr);
        // FcFontList only filters. A best-match call would offer some other font for a family that
        // is not installed, and Resolve could not tell that it should try the next name.
        FcFontSet* set = FcFontList(config, pat, os);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        bool found = false;
        std::tuple<int, int, int, std::string> best;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* f = set->fonts[i];
            if (!IsOutline(f)) continue;
            std::string file = StringOf(f, FC_FILE);
            if (file.empty()) continue;
            int weight = IntOf(f, FC_WEIGHT, FC_WEIGHT_REGULAR);
            int slant = IntOf(f, FC_SLANT, FC_SLANT_ROMAN);
            // Tuples compare from left to right and the smallest wins. For an upright bold request
            // (weight 200), a regular upright face has distance 120 and a bold italic one distance
            // 0, so the bold italic is taken despite its slant. The path comes last to make ties
            // independent of fontconfig's listing order.
            std::tuple<int, int, int, std::string> rank{
                InFontDir(file) ? 0 : 1, std::abs(weight - fcWeight),
                (slant != FC_SLANT_ROMAN) == italic ? 0 : 1, file};
            if (!found || rank < best) {
                best = rank;
                found = true;
                out.file = file;
                out.index = IntOf(f, FC_INDEX, 0);
                out.family = StringOf(f, FC_FAMILY);
                // Bold is imitated only if the request is at least demibold and the face is
                // lighter than that; a demibold face serves a bold request as it is.
                out.syntheticBold = fcWeight >= FC_WEIGHT_DEMIBOLD && weight < FC_WEIGHT_DEMIBOLD;
                out.syntheticItalic = italic && slant == FC_SLANT_ROMAN;
            }
        }
        if (set) FcFontSetDestroy(set);
        // When nothing matched, `out` is untouched, so the caller can reuse it for the next
        // family.
        return found;
    }

    // No named face: the generic family of the slot, and never a face that
    // lacks the language's glyphs while one that has them is installed.
    bool FindFallback(const FontRequest& r, int fcWeight, bool italic, ResolvedFace& out) {
        const char* lang = LangOfCharset(r.charset);
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(GenericOfFamily(r.pitchAndFamily)));
        FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
        FcPatternAddInteger(pat, FC_WEIGHT, fcWeight);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Pitch value 1 asks for fixed pitch. It is a preference in the sort below, not a
        // condition.
        if ((r.pitchAndFamily & 3) == 1) FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
        FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
        // Sorting expects a pattern that has been through both substitutions, the configuration's
        // rules first and then the defaults for fields still unset.
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        // The sort ranks fonts by closeness and does not filter them, so outline and language are
        // tested again below.
        FcFontSet* sorted = FcFontSort(config, pat, FcFalse, nullptr, &result);
        FcPatternDestroy(pat);
        FcPattern* chosen = nullptr;
        // The first pass accepts only fonts that cover the language. The second takes the closest
        // outline font whatever it covers, and warns. Within a pass the sorted order decides.
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (int i = 0; sorted && i < sorted->nfont; ++i) {
                FcPattern* f = sorted->fonts[i];
                if (!IsOutline(f) || StringOf(f, FC_FILE).empty()) continue;
                if (pass == 0 && !CoversLang(f, lang)) continue;
                chosen = f;
                if (pass == 1) WarnMissingLanguage(lang, false);
                break;
            }
        }
        if (!chosen) WarnMissingLanguage(lang, true);
        bool ok = false;
        // `chosen` points into `sorted`, so its values are copied out before the set is destroyed.
        if (chosen) {
            out.file = StringOf(chosen, FC_FILE);
            out.index = IntOf(chosen, FC_INDEX, 0);
            out.family = StringOf(chosen, FC_FAMILY);
            int weight = IntOf(chosen, FC_WEIGHT, FC_WEIGHT_REGULAR);
            int slant = IntOf(chosen, FC_SLANT, FC_SLANT_ROMAN);
            out.syntheticBold = fcWeight >= FC_WEIGHT_DEMIBOLD && weight < FC_WEIGHT_DEMIBOLD;
            out.syntheticItalic = italic && slant == FC_SLANT_ROMAN;
            ok = true;
        }
        if (sorted) FcFontSetDestroy(sorted);
        return ok;
    }
};

namespace {

// GDI weights (FW_*) on fontconfig's scale; 0 (FW_DONTCARE) is regular.
int FcWeightOfGdi(int weight) {
    // The two scales differ: 400 becomes FC_WEIGHT_REGULAR (80) and 700 becomes FC_WEIGHT_BOLD
    // (200). The synthetic bold tests compare on fontconfig's scale.
    if (weight <= 0) weight = 400;
    return FcWeightFromOpenType(std::min(weight, 1000));
}

class FreeTypeFont final : public RealizedFont {
public:
    FreeTypeFont(std::shared_ptr<FreeTypeFonts::Impl> impl, int faceId, FT_Face face, FT_Size size,
                 const FreeTypeFonts::ResolvedFace& resolved, const FontRequest& r)
        : impl_(std::move(impl)),
          faceId_(faceId),
          face_(face),
          size_(size),
          bold_(resolved.syntheticBold),
          italic_(resolved.syntheticItalic),
          codepage_(CodepageOfCharset(r.charset)) {
        CellUnits u = CellUnitsOf(face);
        double cell = u.ascent + u.descent;
        double emY;
        // A positive height covers the whole cell, so the em comes out smaller. With 1000 units
        // per em and a cell of 1200 units, height 24 gives an em of 24 * 1000 / 1200 = 20 pixels.
        if (r.height > 0)
            emY = r.height * u.unitsPerEm / cell;
        else if (r.height < 0)
            emY = -r.height;  // a negative height is the em height
        else
            emY = 16 * u.unitsPerEm / cell;  // GDI's default size
        double yScale = emY / u.unitsPerEm;
        // A width asks for that average character width and stretches the glyphs without regard to
        // the height: width 10 over an average of 500 units is 0.02 pixels per unit, an em 20
        // pixels wide at 1000 units.
        double xScale = r.width > 0 ? r.width / u.average : yScale;
        // FreeType counts in 1/64 pixel, so a 20-pixel em is 1280. The floor of 1 matters because
        // FT_Set_Char_Size reads a zero as "same as the other dimension".
        emX26_ = std::max(1L, std::lround(xScale * u.unitsPerEm * 64));
        emY26_ = std::max(1L, std::lround(emY * 64));
        // FT_Set_Char_Size changes whichever size is active on the face, so without this call it
        // would resize another font. At 72 dpi a point is a pixel.
        FT_Activate_Size(size_);
        FT_Set_Char_Size(face_, emX26_, emY26_, 72, 72);
        metrics_.ascent = int(std::lround(u.ascent * yScale));
        // For a positive height the descent takes what the ascent leaves, so the total is the
        // height asked for. Rounded on their own, 19.5 and 4.5 would become 20 and 5, one pixel
        // more than 24.
        metrics_.descent =
            r.height > 0 ? r.height - metrics_.ascent : int(std::lround(u.descent * yScale));
        if (metrics_.descent < 0) metrics_.descent = 0;
        metrics_.height = metrics_.ascent + metrics_.descent;
        metrics_.aveCharWidth = int(std::lround(u.average * xScale));
        if (metrics_.aveCharWidth < 1) metrics_.aveCharWidth = 1;
    }
    ~FreeTypeFont() override { FT_Done_Size(size_); }

    FontMetrics Metrics() override { return metrics_; }

    // Copies the glyph into the caller's storage, so the result stays good after the cache is
    // cleared.
    bool GetGlyph(uint32_t code, Glyph& out) override {
        const Glyph* g = Find(code);
        if (!g) return false;
        out.blackBoxX = g->blackBoxX;
        out.blackBoxY = g->blackBoxY;
        out.originX = g->originX;
        out.originY = g->originY;
        out.cellIncX = g->cellIncX;
        out.rowBytes = g->rowBytes;
        out.coverage.assign(g->coverage.begin(), g->coverage.end());
        return true;
    }

    bool HasGlyph(uint32_t code) override {
        char32_t u = CodeToUnicode(code, codepage_);
        return u != 0xFFFD && FT_Get_Char_Index(face_, FT_ULong(u)) != 0;
    }

    // Gives the stored glyph without a copy. The pointer must be used before the next lookup
    // through any font on the same Impl: that may clear the cache or, with caching off, overwrite
    // this font's scratch glyph.
    const Glyph* PeekGlyph(uint32_t code, bool& failed) override {
        const Glyph* g = Find(code);
        failed = g == nullptr;
        return g;
    }

    int TextExtent(const std::string& bytes) override {
        int width = 0;
        for (size_t i = 0; i < bytes.size();) {
            auto b = static_cast<unsigned char>(bytes[i]);
            uint32_t code = b;
            // Bytes 0x82 0xA0 under code page 932 form the one code 0x82A0. A lead byte at the
            // very end of the text has no partner and is measured as a single-byte code.
            if (IsLeadByte(b, codepage_) && i + 1 < bytes.size()) {
                code = uint32_t(b) << 8 | static_cast<unsigned char>(bytes[i + 1]);
                i += 2;
            } else {
                ++i;
            }
            const Glyph* g = Find(code);
            // A glyph that cannot be drawn still takes up room, the average width.
            width += g ? g->cellIncX : metrics_.aveCharWidth;
        }
        return width;
    }

private:
    // Cache lookup with rasterising on a miss. Null means the glyph could not be rendered; that
    // result is not stored, so the next call tries again.
    const Glyph* Find(uint32_t code) {
        GlyphKey key{faceId_, emX26_, emY26_, bold_, italic_, codepage_, code};
        if (impl_->cacheEnabled) {
            if (auto it = impl_->cache.find(key); it != impl_->cache.end()) return &it->second;
        }
        if (!Rasterise(code, scratch_)) return nullptr;
        if (!impl_->cacheEnabled) return &scratch_;
        // Clearing comes before the insert, so the glyph about to be returned survives it.
        if (impl_->cache.size() >= kCacheLimit || impl_->cacheBytes >= kCacheBytes)
            impl_->ClearCache();
        // An unordered_map does not move its elements when it grows, so pointers handed out
        // earlier stay good through later inserts, until the cache is cleared.
        Glyph& kept = impl_->cache.emplace(key, scratch_).first->second;
        // A kept glyph is drawn many times: its blend inputs are made once here.
        PrepareGlyphAlphas(kept);
        // Added after the blend inputs exist, so that their sizes count too.
        impl_->cacheBytes += sizeof(Glyph) + sizeof(GlyphKey) + kept.coverage.size() +
                             kept.alpha.size() + kept.alpha3.size();
        return &kept;
    }

    bool Rasterise(uint32_t code, Glyph& out) {
        char32_t u = CodeToUnicode(code, codepage_);
        // An undecodable code shows the face's missing glyph, as GDI does.
        FT_UInt index = u == 0xFFFD ? 0 : FT_Get_Char_Index(face_, FT_ULong(u));
        FT_Activate_Size(size_);
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
        FT_Pos advance = slot->advance.x;
        if (bold_) {
            FT_Outline_Embolden(&slot->outline, std::max(1L, emY26_ / 24));
            advance += 64;
        }
        if (italic_) {
            FT_Matrix shear{0x10000, FT_Fixed(0.2 * 0x10000), 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        ++impl_->rasterised;
        const FT_Bitmap& bm = slot->bitmap;
        out.cellIncX = int((advance + 32) >> 6);
        out.originX = slot->bitmap_left;
        out.originY = slot->bitmap_top;
        if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
            out.blackBoxX = out.blackBoxY = out.rowBytes = 0;
            out.coverage.clear();
            return true;
        }
        out.blackBoxX = int(bm.width);
        out.blackBoxY = int(bm.rows);
        out.rowBytes = (out.blackBoxX + 3) & ~3;
        out.coverage.assign(size_t(out.rowBytes) * out.blackBoxY, 0);
        for (int r = 0; r < out.blackBoxY; ++r) {
            const unsigned char* src =
                bm.pitch >= 0 ? bm.buffer + size_t(r) * bm.pitch
                              : bm.buffer + size_t(out.blackBoxY - 1 - r) * size_t(-bm.pitch);
            uint8_t* dst = out.coverage.data() + size_t(r) * out.rowBytes;
            for (int k = 0; k < out.blackBoxX; ++k) dst[k] = CoverageLevel(src[k]);
        }
        if (IsKana(u) && out.originX > 0) StartAtCellLeft(out);
        return true;
    }

    // The engine draws a glyph's box at the pen and leaves its left bearing
    // out, as the games' engine always did. The Windows faces give a kana a
    // box that starts at the cell's left edge, so that cost nothing there;
    // outline faces such as IPA give tight boxes, and every kana with a wide
    // left bearing (じ, き, り, っ) then sat too far left, leaving a gap after
    // it. A kana's box is widened to the cell's left edge (in any code page:
    // GBK has the kana too).
    static bool IsKana(char32_t u) { return u >= 0x3040 && u <= 0x30FF; }
    static void StartAtCellLeft(Glyph& g) {
        const int pad = g.originX;
        const int width = g.blackBoxX + pad;
        const int rowBytes = (width + 3) & ~3;
        std::vector<uint8_t> coverage(size_t(rowBytes) * size_t(g.blackBoxY), 0);
        for (int r = 0; r < g.blackBoxY; ++r)
            std::memcpy(coverage.data() + size_t(r) * rowBytes + pad,
                        g.coverage.data() + size_t(r) * g.rowBytes, size_t(g.blackBoxX));
        g.coverage = std::move(coverage);
        g.blackBoxX = width;
        g.rowBytes = rowBytes;
        g.originX = 0;
    }

    std::shared_ptr<FreeTypeFonts::Impl> impl_;
    int faceId_;
    FT_Face face_;
    FT_Size size_;
    bool bold_, italic_;
    int codepage_;
    long emX26_ = 0, emY26_ = 0;
    FontMetrics metrics_;
    // Work buffer for Rasterise, and the glyph that Find returns while the cache is off.
    Glyph scratch_;
};

}  // namespace

FreeTypeFonts::FreeTypeFonts(Options options) : impl_(std::make_shared<Impl>()) {
    FT_Init_FreeType(&impl_->library);
    FcInit();
    // A configuration of its own, so the folder added below does not alter the process's current
    // one. If it is null, Resolve and EnumerateJapaneseFaces return empty results.
    impl_->config = FcInitLoadConfigAndFonts();
    if (!options.fontDir.empty()) {
        impl_->fontDir = options.fontDir;
        if (impl_->fontDir.back() != '/') impl_->fontDir += '/';
        if (impl_->config)
            FcConfigAppFontAddDir(impl_->config,
                                  reinterpret_cast<const FcChar8*>(options.fontDir.c_str()));
    }
    // Read in list order with later entries replacing earlier ones, so the last file wins. One
    // that cannot be read is passed over.
    for (const auto& file : options.substituteFiles) impl_->substitutes.LoadFile(file);
}

FreeTypeFonts::~FreeTypeFonts() = default;

FreeTypeFonts::ResolvedFace FreeTypeFonts::Resolve(const FontRequest& r) {
    ResolvedFace out;
    if (!impl_->config) return out;
    int fcWeight = FcWeightOfGdi(r.weight);
    const char* lang = LangOfCharset(r.charset);
    auto findNamed = [&](const std::string& face) {
        if (face.empty()) return false;
        // "face (lang)" first: a Chinese face a Japanese slot names (the
        // default slot's SimHei) is not on a Japanese system either, where
        // the slot's text gets a Japanese face.
        for (const auto& family : impl_->substitutes.Lookup(face + " (" + std::string(lang) + ")"))
            if (impl_->FindFamily(family, fcWeight, r.italic, out)) return true;
        for (const auto& family : impl_->substitutes.Lookup(face))
            if (impl_->FindFamily(family, fcWeight, r.italic, out)) return true;
        return impl_->FindFamily(face, fcWeight, r.italic, out);
    };
    if (!r.faceBytes.empty()) {
        int codepage = CodepageOfCharset(r.charset);
        if (findNamed(ToUtf8(r.faceBytes, codepage))) return out;
        // The face list names its faces in Shift-JIS; a script that passes one of
        // those names to a slot of another character set still means that face.
        if (codepage != 932 && findNamed(ToUtf8(r.faceBytes, 932))) return out;
    }
    // No face named (or none of it installed): the language's own faces
    // first. fontconfig ranks a Chinese face first for Japanese on Debian
    // (WenQuanYi has kana), which draws Japanese with Chinese glyph shapes.
    const std::string generic = GenericOfFamily(r.pitchAndFamily);
    for (const std::string& key : {"(default " + std::string(lang) + " " + generic + ")",
                                   "(default " + std::string(lang) + ")"})
        for (const auto& family : impl_->substitutes.Lookup(key))
            if (impl_->FindFamily(family, fcWeight, r.italic, out)) return out;
    impl_->FindFallback(r, fcWeight, r.italic, out);
    return out;
}

std::unique_ptr<RealizedFont> FreeTypeFonts::Realize(const FontRequest& request) {
    ResolvedFace resolved = Resolve(request);
    if (diagnostics_) {
        const int codepage = CodepageOfCharset(request.charset);
        std::string line =
            "font: " +
            (request.faceBytes.empty() ? std::string("no face named")
                                       : "face \"" + ToUtf8(request.faceBytes, codepage) + "\"") +
            " (" + LangOfCharset(request.charset) + ") drawn with " +
            (resolved.file.empty() ? std::string("no installed font")
                                   : resolved.family + " (" + resolved.file + ")");
        if (told_.insert(line).second) diagnostics_->Fact(line);
    }
    if (resolved.file.empty()) return nullptr;
    auto [id, face] =
        impl_->OpenFace(resolved.file, resolved.index, CodepageOfCharset(request.charset));
    if (!face) return nullptr;
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return nullptr;
    return std::make_unique<FreeTypeFont>(impl_, id, face, size, resolved, request);
}

std::vector<FaceInfo> FreeTypeFonts::EnumerateJapaneseFaces() {
    std::vector<FaceInfo> out;
    if (!impl_->config) return out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FILE, FC_INDEX,
                                       FC_OUTLINE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(impl_->config, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::map<std::string, FaceInfo> byName;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* f = set->fonts[i];
        if (!IsOutline(f)) continue;
        // The name a Japanese system lists: the family's Japanese name when it
        // has one that code page 932 can hold, else its first name.
        std::string name = StringOf(f, FC_FAMILY);
        for (int n = 0;; ++n) {
            std::string family = StringOf(f, FC_FAMILY, n);
            if (family.empty()) break;
            if (StringOf(f, FC_FAMILYLANG, n) == "ja" &&
                ToUtf8(FromUtf8(family, 932), 932) == family) {
                name = family;
                break;
            }
        }
        std::string bytes = FromUtf8(name, 932);
        if (bytes.empty() || bytes[0] == '@' || byName.count(bytes)) continue;
        FaceInfo info;
        info.nameBytes = bytes.substr(0, 63);
        int spacing = IntOf(f, FC_SPACING, FC_PROPORTIONAL);
        std::string en = StringOf(f, FC_FAMILY);
        bool serif = en.find("Mincho") != std::string::npos ||
                     en.find("Serif") != std::string::npos ||
                     name.find("\xE6\x98\x8E\xE6\x9C\x9D") != std::string::npos;  // 明朝
        info.family = spacing >= FC_DUAL && !serif ? 0x30 : serif ? 0x10 : 0x20;
        // Width and height as the enumeration reports them for a 16-pixel cell.
        info.height = 16;
        info.width = 8;
        // The web build's catalog knows the width without the face's file,
        // which a page would have to download first.
        if (int listed = IntOf(f, kFcListedWidth, -1); listed >= 0) {
            info.width = listed;
        } else if (auto [id, face] =
                       impl_->OpenFace(StringOf(f, FC_FILE), IntOf(f, FC_INDEX, 0), 0);
                   face) {
            info.width = ListedWidthOf(CellUnitsOf(face));
        }
        byName.emplace(info.nameBytes, info);
    }
    if (set) FcFontSetDestroy(set);
    for (auto& [name, info] : byName) out.push_back(info);
    return out;
}

void FreeTypeFonts::SetCacheEnabled(bool on) {
    impl_->cacheEnabled = on;
    // Switching off also drops the stored glyphs, so pointers from PeekGlyph into the cache end
    // here.
    if (!on) impl_->ClearCache();
}
void FreeTypeFonts::ClearGlyphCache() {
    impl_->ClearCache();
}
uint64_t FreeTypeFonts::RasterisedCount() const {
    return impl_->rasterised;
}

// Lists candidate paths without checking that they exist. The order runs from the program's own
// folder to the user's configuration, so the user's entries are read last and win.
std::vector<std::string> FreeTypeFonts::DefaultSubstituteFiles(const std::string& executablePath) {
    std::vector<std::string> files;
    size_t slash = executablePath.rfind('/');
    // A program path without a slash has no folder part, so the current folder is used.
    std::string dir = slash == std::string::npos ? "." : executablePath.substr(0, slash);
    files.push_back(dir + "/fonts/face_substitutes.txt");
    // Installed: bin/vomarin reads share/vomarin/face_substitutes.txt.
    files.push_back(dir + "/../share/vomarin/face_substitutes.txt");
    // HOME is consulted only when XDG_CONFIG_HOME is unset or empty; with neither, no user file is
    // listed.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        files.push_back(std::string(xdg) + "/vomarin/face_substitutes.txt");
    else if (const char* home = std::getenv("HOME"); home && *home)
        files.push_back(std::string(home) + "/.config/vomarin/face_substitutes.txt");
    return files;
}
