// fontconfig's answers for the web and Windows builds, from the font catalog the native
// build's fontconfig wrote: the same faces (at the same paths, which the page
// fills), the same family names, weights and languages, and the same orders
// for a slot without a named face, so a page picks the faces the desktop picks.
// Faces of --font-dir are read with FreeType when they are added.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/shared/font_cell_units.h"
#include "platform/shared/font_face_file.h"
#include "platform/shared/utf8_file.h"
#include "platform/web/fontconfig/font_catalog_path.h"
#include "platform/web/tables/web_tables_format.h"

// A language's place in results is its index in kCatalogLangs, so LoadCatalog and AddFace push one
// entry per language in that order. The set inside a request pattern stays empty.
struct _FcLangSet {
    std::vector<int> results;  // one FcLangResult per language of kCatalogLangs
};

// Serves both as a face held by the configuration and as a request built by a caller. Each object
// maps to a list because a face can have several family names; name n of FC_FAMILY goes with
// language n of FC_FAMILYLANG.
struct _FcPattern {
    using Value = std::variant<std::string, int, FcLangSet*>;
    std::map<std::string, std::vector<Value>> values;
    // In a face, the FC_LANG value points at this member, so a copied or moved pattern would still
    // refer to the old object. Faces are therefore held by unique_ptr and keep one address. A
    // request stores its language as a string instead.
    FcLangSet langs;
};

struct _FcObjectSet {};

// Owns the faces. A face's position in fonts is the number the sort lines use, so faces are
// appended and not reordered.
struct _FcConfig {
    std::vector<std::unique_ptr<FcPattern>> fonts;
    std::vector<int> weights;  // FcWeightFromOpenType for 0..1000
    // One recorded order and the request it answers; order holds indexes into fonts, best face
    // first.
    struct Sort {
        std::string generic, lang;
        int weight, italic, mono;
        std::vector<int> order;
    };
    std::vector<Sort> sorts;
};

namespace {

// FcWeightFromOpenType is given no configuration, so the last one loaded is remembered here. This
// pointer does not own it.
FcConfig* g_config = nullptr;

// Empty fields are kept, and an empty line gives one empty field, so LoadCatalog can always look
// at f[0].
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        // For the last field tab is npos, and the huge length that results makes substr take the
        // rest of the line.
        out.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// Text that does not begin with a number gives 0.
int Int(const std::string& s) {
    return int(std::strtol(s.c_str(), nullptr, 10));
}

// The tag must match exactly; a language outside kCatalogLangs gives -1.
int LangIndex(const char* lang) {
    for (size_t i = 0; i < std::size(kCatalogLangs); ++i)
        if (std::string(kCatalogLangs[i]) == lang) return int(i);
    return -1;
}

// fontconfig's weight for an OpenType weight: its table of named weights
// (FC_WEIGHT_THIN 0 at 100 ... FC_WEIGHT_EXTRABLACK 215 at 1000), linear between.
int FontconfigWeight(int ot) {
    static const int kPoints[][2] = {{0, 0},     {100, 0},   {200, 40},  {300, 50},  {350, 55},
                                     {380, 75},  {400, 80},  {500, 100}, {600, 180}, {700, 200},
                                     {800, 205}, {900, 210}, {1000, 215}};
    for (size_t i = 1; i < std::size(kPoints); ++i) {
        const int* a = kPoints[i - 1];
        const int* b = kPoints[i];
        // The first point at or above ot closes the segment. For 450 that is 500, giving 80 + 20 *
        // 50 / 100 = 90. Integer division drops the fraction: 360 gives 55 + 20 * 10 / 30 = 61.
        if (ot <= b[0]) return a[1] + (b[1] - a[1]) * (ot - a[0]) / (b[0] - a[0]);
    }
    return 215;
}

// Returns null for a file that cannot be read, another first line or an incomplete weight list,
// which makes FcInitLoadConfigAndFonts turn to the system folders. Lines of another kind or with
// an unexpected number of fields are passed over.
std::unique_ptr<FcConfig> LoadCatalog(const std::string& path) {
    std::ifstream in(FilePathUtf8(path));
    std::string line;
    if (!std::getline(in, line) || line != kCatalogMagic) return nullptr;
    auto config = std::make_unique<FcConfig>();
    while (std::getline(in, line)) {
        std::vector<std::string> f = Split(line);
        // The word itself plus W0 to W1000 makes 1002 fields.
        if (f[0] == "weights" && f.size() == 1002) {
            for (size_t i = 1; i < f.size(); ++i) config->weights.push_back(Int(f[i]));
        } else if (f[0] == "font" && f.size() == 7 + std::size(kCatalogLangs)) {
            auto p = std::make_unique<FcPattern>();
            p->values[FC_FILE] = {f[1]};
            p->values[FC_INDEX] = {Int(f[2])};
            p->values[FC_WEIGHT] = {Int(f[3])};
            p->values[FC_SLANT] = {Int(f[4])};
            p->values[FC_SPACING] = {Int(f[5])};
            p->values[FC_OUTLINE] = {Int(f[6])};
            for (size_t i = 7; i < f.size(); ++i) p->langs.results.push_back(Int(f[i]));
            // This address is inside the heap object, so moving the unique_ptr into fonts below
            // does not change it.
            p->values[FC_LANG] = {&p->langs};
            config->fonts.push_back(std::move(p));
        } else if (f[0] == "listed" && f.size() == 2 && !config->fonts.empty()) {
            // Belongs to the last face read, so listed and family lines must come after their font
            // line.
            config->fonts.back()->values[kFcListedWidth] = {Int(f[1])};
        } else if (f[0] == "family" && f.size() == 3 && !config->fonts.empty()) {
            // Both lists grow together, which keeps each name beside its language.
            config->fonts.back()->values[FC_FAMILY].push_back(f[1]);
            config->fonts.back()->values[FC_FAMILYLANG].push_back(f[2]);
        } else if (f[0] == "sort" && f.size() >= 6) {
            // The weight is already on fontconfig's scale. Six fields alone are accepted and leave
            // the order empty.
            FcConfig::Sort s{f[1], f[2], Int(f[3]), Int(f[4]), Int(f[5]), {}};
            for (size_t i = 6; i < f.size(); ++i) s.order.push_back(Int(f[i]));
            config->sorts.push_back(std::move(s));
        }
    }
    // FcWeightFromOpenType indexes 0 to 1000 without looking at the size, so a shorter list must
    // not get through.
    if (config->weights.size() != 1001) return nullptr;
    return config;
}

// fontconfig lists a family by name regardless of ASCII case and blanks.
std::string FamilyKey(const std::string& s) {
    std::string k;
    for (char c : s) {
        if (c == ' ') continue;
        // Bytes outside A to Z pass unchanged, so UTF-8 names stay whole: "MS Gothic" becomes
        // "msgothic".
        k += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return k;
}

// Null stands for an absent object as well as an index past the last value; the getters report
// both as FcResultNoMatch, which marks the end of a list.
const _FcPattern::Value* ValueOf(const FcPattern* p, const char* object, int n) {
    auto it = p->values.find(object);
    if (it == p->values.end() || n < 0 || size_t(n) >= it->second.size()) return nullptr;
    return &it->second[size_t(n)];
}

// Each object with a value in the request must be met. Only the request's first value counts,
// while any of the face's values may meet it. A request with no objects matches every face.
bool Matches(const FcPattern& font, const FcPattern& want) {
    for (const auto& [object, values] : want.values) {
        if (values.empty()) continue;
        const _FcPattern::Value& v = values.front();
        auto have = font.values.find(object);
        if (object == FC_LANG) {
            const auto* lang = std::get_if<std::string>(&v);
            // Only FcLangDifferentLang refuses the face, so one recorded as differing just in
            // territory still passes. A language outside kCatalogLangs matches no face.
            if (!lang || FcLangSetHasLang(&font.langs, reinterpret_cast<const FcChar8*>(
                                                           lang->c_str())) == FcLangDifferentLang)
                return false;
            continue;
        }
        if (have == font.values.end()) return false;
        bool any = false;
        for (const auto& h : have->second) {
            if (const auto* s = std::get_if<std::string>(&v)) {
                const auto* hs = std::get_if<std::string>(&h);
                // Values of different types do not match. Family names are compared by FamilyKey,
                // other strings byte for byte.
                any |= hs && (object == FC_FAMILY ? FamilyKey(*hs) == FamilyKey(*s) : *hs == *s);
            } else if (const auto* i = std::get_if<int>(&v)) {
                const auto* hi = std::get_if<int>(&h);
                any |= hi && *hi == *i;
            }
        }
        if (!any) return false;
    }
    return true;
}

// The caller releases the set with FcFontSetDestroy. Its pointers lead to the configuration's own
// faces, so they are valid only as long as the configuration is.
FcFontSet* NewSet(const std::vector<FcPattern*>& fonts) {
    auto* s = new FcFontSet;
    s->nfont = int(fonts.size());
    s->sfont = s->nfont;
    s->fonts = new FcPattern*[fonts.size() + 1];
    std::copy(fonts.begin(), fonts.end(), s->fonts);
    return s;
}

// A face of --font-dir, described as fontconfig would in the parts the engine reads.
void AddFace(FcConfig& config, FT_Face face, const std::string& file, int index) {
    auto p = std::make_unique<FcPattern>();
    p->values[FC_FILE] = {file};
    p->values[FC_INDEX] = {index};
    // Regular, unless the OS/2 table or the bold flag says otherwise. FreeType uses version 0xFFFF
    // for a face without a real OS/2 table.
    int ot = 400;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF)
        ot = os2->usWeightClass;
    else if (face->style_flags & FT_STYLE_FLAG_BOLD)
        ot = 700;
    // Converted through g_config, which must already be set, or the raw OpenType number would be
    // stored among fontconfig weights.
    p->values[FC_WEIGHT] = {FcWeightFromOpenType(ot)};
    // FreeType has a single flag for italic and oblique, so both are stored as italic.
    p->values[FC_SLANT] = {(face->style_flags & FT_STYLE_FLAG_ITALIC) ? FC_SLANT_ITALIC
                                                                      : FC_SLANT_ROMAN};
    p->values[FC_SPACING] = {FT_IS_FIXED_WIDTH(face) ? FC_MONO : FC_PROPORTIONAL};
    p->values[FC_OUTLINE] = {FT_IS_SCALABLE(face) ? 1 : 0};
    // A language counts as covered when the face has a few of its commonest letters.
    struct Probe {
        const char* lang;
        std::vector<FT_ULong> chars;
    };
    static const Probe probes[] = {{"ja", {0x3042, 0x30A2, 0x65E5, 0x672C}},
                                   {"ko", {0xAC00, 0xD55C}},
                                   {"zh-cn", {0x4E2D, 0x56FD, 0x8BED}},
                                   {"zh-tw", {0x4E2D, 0x570B, 0x8A9E}},
                                   {"en", {'A', 'Z', 'a', 'z'}}};
    for (const char* lang : kCatalogLangs) {
        // Stays so for a language that has no probe.
        int result = FcLangDifferentLang;
        for (const Probe& probe : probes) {
            if (std::string(probe.lang) != lang) continue;
            // One missing letter is enough to refuse the language: a face with 0x65E5 and 0x672C
            // but without 0x3042 does not count as "ja". FT_Get_Char_Index gives 0 for a character
            // the face lacks.
            bool all = true;
            for (FT_ULong c : probe.chars) all &= FT_Get_Char_Index(face, c) != 0;
            if (all) result = FcLangEqual;
        }
        p->langs.results.push_back(result);
    }
    p->values[FC_LANG] = {&p->langs};
    // A face without a family name is still added; it can be listed and sorted but not found by
    // name.
    if (face->family_name) {
        p->values[FC_FAMILY] = {std::string(face->family_name)};
        p->values[FC_FAMILYLANG] = {std::string("en")};
    }
    config.fonts.push_back(std::move(p));
}

}  // namespace

extern "C" {

// Nothing to prepare; the loading happens in FcInitLoadConfigAndFonts.
FcBool FcInit(void) {
    return FcTrue;
}

// The caller owns the result and releases it with FcConfigDestroy. Null means there was neither a
// usable catalog nor a system font folder.
FcConfig* FcInitLoadConfigAndFonts(void) {
    std::unique_ptr<FcConfig> config = LoadCatalog(FontCatalogPath());
    if (!config) {
        // No catalog: the system's own fonts, read as --font-dir's are, with
        // fontconfig's mapping of OpenType weights.
        std::vector<std::string> folders = SystemFontFolders();
        // The web build names no folders, so there a missing catalog ends here.
        if (folders.empty()) return nullptr;
        config = std::make_unique<FcConfig>();
        for (int ot = 0; ot <= 1000; ++ot) config->weights.push_back(FontconfigWeight(ot));
        // Set before the folders are read, and after the weights are filled, because AddFace
        // converts each face's weight through it.
        g_config = config.get();
        for (const std::string& folder : folders)
            FcConfigAppFontAddDir(config.get(), reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
    g_config = config.get();
    return config.release();
}

// Appends the faces of the files directly in dir, without entering subfolders. A file that cannot
// be opened as a font is passed over, and a folder that cannot be read adds nothing yet still
// gives FcTrue.
FcBool FcConfigAppFontAddDir(FcConfig* config, const FcChar8* dir) {
    if (!config) return FcFalse;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return FcFalse;
    std::string folder = reinterpret_cast<const char*>(dir);
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PathOfUtf8(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = Utf8OfPath(it->path().filename());
        if (!name.empty() && name[0] != '.') names.push_back(name);
    }
    // The directory iterator promises no order; sorting gives the faces the same places in fonts
    // on each run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string file = folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
        // The count starts at 1 so that face 0 gets opened, and the file then tells the real
        // number: a collection of three gives indexes 0, 1 and 2.
        for (int index = 0, count = 1; index < count; ++index) {
            FT_Face face = nullptr;
            if (OpenFontFaceFile(library, file, index, &face) != 0) break;
            count = int(face->num_faces);
            AddFace(*config, face, file, index);
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
    return FcTrue;
}

void FcConfigDestroy(FcConfig* config) {
    // Without this, FcWeightFromOpenType would read a deleted configuration.
    if (config == g_config) g_config = nullptr;
    delete config;
}

FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) {
    return FcTrue;  // the recorded orders already went through the configuration
}

// Nothing to fill in, since FcFontSort has its own defaults for a missing weight, slant or
// spacing.
void FcDefaultSubstitute(FcPattern*) {}

// Out-of-range weights take the nearest end, so 1200 reads entry 1000. With no configuration
// loaded the number comes back unchanged.
int FcWeightFromOpenType(int ot) {
    if (!g_config) return ot;
    return g_config->weights[size_t(std::clamp(ot, 0, 1000))];
}

FcPattern* FcPatternCreate(void) {
    return new FcPattern;
}

// Only for patterns made by FcPatternCreate. The configuration deletes its own faces, so
// destroying one taken from a font set would free it twice.
void FcPatternDestroy(FcPattern* p) {
    delete p;
}

// Copies the string and appends it. Matches and FcFontSort look at the first value, so the order
// of adding matters.
FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s) {
    p->values[object].push_back(std::string(reinterpret_cast<const char*>(s)));
    return FcTrue;
}

FcBool FcPatternAddInteger(FcPattern* p, const char* object, int i) {
    p->values[object].push_back(i);
    return FcTrue;
}

// Stored as the integer 0 or 1, the same form the faces' FC_OUTLINE has, so Matches can compare
// them.
FcBool FcPatternAddBool(FcPattern* p, const char* object, FcBool b) {
    p->values[object].push_back(b ? 1 : 0);
    return FcTrue;
}

// The returned pointer leads into the pattern's own string: the caller must not free it or use it
// after the pattern is gone.
FcResult FcPatternGetString(const FcPattern* p, const char* object, int n, FcChar8** s) {
    const auto* v = ValueOf(p, object, n);
    if (!v) return FcResultNoMatch;
    const auto* str = std::get_if<std::string>(v);
    if (!str) return FcResultTypeMismatch;
    *s = reinterpret_cast<FcChar8*>(const_cast<char*>(str->c_str()));
    return FcResultMatch;
}

// Leaves *i alone unless the value is found, so a caller can preset a default, as FcFontSort does.
FcResult FcPatternGetInteger(const FcPattern* p, const char* object, int n, int* i) {
    const auto* v = ValueOf(p, object, n);
    if (!v) return FcResultNoMatch;
    const auto* value = std::get_if<int>(v);
    if (!value) return FcResultTypeMismatch;
    *i = *value;
    return FcResultMatch;
}

FcResult FcPatternGetBool(const FcPattern* p, const char* object, int n, FcBool* b) {
    int i = 0;
    FcResult r = FcPatternGetInteger(p, object, n, &i);
    if (r == FcResultMatch) *b = i ? FcTrue : FcFalse;
    return r;
}

// Succeeds for a face, which holds a set; a request that holds its language as a string gives
// FcResultTypeMismatch.
FcResult FcPatternGetLangSet(const FcPattern* p, const char* object, int n, FcLangSet** ls) {
    const auto* v = ValueOf(p, object, n);
    if (!v) return FcResultNoMatch;
    const auto* value = std::get_if<FcLangSet*>(v);
    if (!value) return FcResultTypeMismatch;
    *ls = *value;
    return FcResultMatch;
}

// A null set, an unknown language and a set without results all count as not covered.
FcLangResult FcLangSetHasLang(const FcLangSet* ls, const FcChar8* lang) {
    int i = LangIndex(reinterpret_cast<const char*>(lang));
    if (!ls || i < 0 || size_t(i) >= ls->results.size()) return FcLangDifferentLang;
    return FcLangResult(ls->results[size_t(i)]);
}

FcObjectSet* FcObjectSetBuild(const char*, ...) {
    return new FcObjectSet;  // every listed face carries all its values
}

void FcObjectSetDestroy(FcObjectSet* os) {
    delete os;
}

// Faces come in the order of fonts; a null configuration gives an empty set, not null.
FcFontSet* FcFontList(FcConfig* config, FcPattern* p, FcObjectSet*) {
    std::vector<FcPattern*> out;
    if (config)
        for (auto& font : config->fonts)
            if (Matches(*font, *p)) out.push_back(font.get());
    return NewSet(out);
}

// Looks up a recorded order instead of sorting. Family, language, slant and pitch must equal the
// record's, and the weight only has to be the nearest. The trim flag and the character set pointer
// are not used. With no fitting record the result is still every face, in the order of fonts.
FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool, FcCharSet**, FcResult* result) {
    std::vector<FcPattern*> out;
    if (!config) {
        *result = FcResultNoMatch;
        return NewSet(out);
    }
    auto text = [&](const char* object) {
        FcChar8* s = nullptr;
        return FcPatternGetString(p, object, 0, &s) == FcResultMatch
                   ? std::string(reinterpret_cast<char*>(s))
                   : std::string();
    };
    // These stand when the request leaves a value out; -1 is no spacing at all, so it counts as
    // not monospaced.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = -1;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    std::string generic = text(FC_FAMILY), lang = text(FC_LANG);
    // Reduced to the two states the catalog records, so an oblique request uses the italic orders.
    int italic = slant != FC_SLANT_ROMAN ? 1 : 0, mono = spacing == FC_MONO ? 1 : 0;
    // The recorded weight nearest the one asked for.
    const FcConfig::Sort* best = nullptr;
    for (const FcConfig::Sort& s : config->sorts) {
        if (s.generic != generic || s.lang != lang || s.italic != italic || s.mono != mono)
            continue;
        // The strict comparison keeps the earlier record on a tie: 90 is 10 away from both 80 and
        // 100, and whichever was read first stays.
        if (!best || std::abs(s.weight - weight) < std::abs(best->weight - weight)) best = &s;
    }
    // Makes each face appear once, even if a recorded order repeats its number.
    std::vector<bool> taken(config->fonts.size(), false);
    if (best)
        for (int i : best->order)
            if (i >= 0 && size_t(i) < config->fonts.size() && !taken[size_t(i)]) {
                out.push_back(config->fonts[size_t(i)].get());
                taken[size_t(i)] = true;
            }
    // Faces the catalog did not sort (those of --font-dir) come last.
    for (size_t i = 0; i < config->fonts.size(); ++i)
        if (!taken[i]) out.push_back(config->fonts[i].get());
    *result = out.empty() ? FcResultNoMatch : FcResultMatch;
    return NewSet(out);
}

void FcFontSetDestroy(FcFontSet* s) {
    if (!s) return;
    delete[] s->fonts;  // the faces belong to the configuration
    delete s;
}

}  // extern "C"
