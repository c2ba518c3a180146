// Writes the tables the web build reads in place of the system services it
// does not have, taken from this machine's own so a page converts and finds
// faces exactly as the native engine does here:
//   codepage-NNN.bin  the C library's conversions between code page NNN and UTF-8
//   fonts.catalog     fontconfig's faces and the orders it sorts them in
// Usage: make_web_tables OUTDIR
#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shared/font_cell_units.h"
#include "platform/shared/fontconfig_values.h"
#include "platform/web/tables/web_tables_format.h"

namespace {

// One conversion of `in`; the result tells how far it got.
struct Step {
    int err = 0;          // 0, EILSEQ, EINVAL
    size_t consumed = 0;  // input bytes used
    std::string out;      // output bytes
};

// Converts one short input in a single call. WriteCodepage tells the outcomes apart by err and
// consumed together. Its inputs are one or two bytes, or one code point, so the small buffer has
// ample room.
Step Run(iconv_t cd, const std::string& in) {
    Step s;
    // Puts the converter back in its initial state, so a result does not depend on the input tried
    // before it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    // The iconv signature wants a non-const pointer, though it does not write to the input.
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    // errno means something only after a failed call, so it is read just then and before anything
    // else can change it.
    s.err = r == size_t(-1) ? errno : 0;
    // iconv lowers left by what it took even when it fails, which shows where it stopped.
    s.consumed = in.size() - left;
    s.out.assign(buffer, size_t(dst - buffer));
    return s;
}

// The code points of UTF-32LE bytes.
std::vector<uint32_t> Points(const std::string& utf32) {
    std::vector<uint32_t> out;
    // Bytes left over after the last group of four are ignored. Each goes through uint8_t first,
    // since a negative char would otherwise fill the upper bits with ones.
    for (size_t i = 0; i + 4 <= utf32.size(); i += 4)
        out.push_back(uint32_t(uint8_t(utf32[i])) | uint32_t(uint8_t(utf32[i + 1])) << 8 |
                      uint32_t(uint8_t(utf32[i + 2])) << 16 |
                      uint32_t(uint8_t(utf32[i + 3])) << 24);
    return out;
}

// Picks the length by range: U+20AC falls in the three-byte case and gives E2 82 AC. Surrogates
// are not refused here; WriteCodepage leaves them out. U+0000 gives a string of one zero byte.
std::string Utf8Of(uint32_t u) {
    std::string s;
    if (u < 0x80) {
        s += char(u);
    } else if (u < 0x800) {
        s += char(0xC0 | (u >> 6));
        s += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += char(0xE0 | (u >> 12));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    } else {
        s += char(0xF0 | (u >> 18));
        s += char(0x80 | ((u >> 12) & 0x3F));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    }
    return s;
}

// Lowest byte first whatever the machine's own order: 932 is 0x3A4 and is written A4 03 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Writes everything to a temporary name and renames it at the end, so a failed write does not
// touch a table already at path.
bool WriteFile(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".tmp";
    {
        // The inner block closes the file before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        f.flush();
        // Checked after the flush, because an error in buffered output may show only then.
        if (!f) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Decoding: every byte, and every pair after a byte that starts one; encoding:
// every code point of the basic plane (the code pages hold no other).
bool WriteCodepage(const std::string& dir, int codepage) {
    std::string name = "CP" + std::to_string(codepage);
    // Naming the byte order keeps iconv from putting a byte order mark before the character, which
    // Points would count as a second code point.
    iconv_t dec = iconv_open("UTF-32LE", name.c_str());
    iconv_t enc = iconv_open(name.c_str(), "UTF-8");
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_web_tables: no converter for %s\n", name.c_str());
        return false;
    }
    // The table is built in memory and written after the last check, so a failure along the way
    // leaves no partial file.
    std::string out = kCodepageMagic;
    PutU32(out, uint32_t(codepage));
    // Bytes the converter rejects keep this value.
    std::vector<uint32_t> single(256, kNoChar);
    std::vector<int> leads;
    for (int b = 0; b < 256; ++b) {
        Step s = Run(dec, std::string(1, char(b)));
        std::vector<uint32_t> p = Points(s.out);
        if (s.err == 0 && s.consumed == 1 && p.size() == 1) {
            single[size_t(b)] = p[0];
        } else if (s.err == EINVAL && s.consumed == 0) {
            // EINVAL with nothing consumed means the input ended inside a character, so this byte
            // needs a second one.
            single[size_t(b)] = kLeadByte;
            leads.push_back(b);
        } else if (s.err != EILSEQ || s.consumed != 0) {
            // Reached by an outcome that is neither a character, a lead byte nor a plain
            // rejection. The table has no word for it, so the run stops.
            std::fprintf(stderr, "make_web_tables: %s byte %02x converts in a way not kept\n",
                         name.c_str(), b);
            return false;
        }
    }
    // The leads were collected in ascending order, so after the magic the block of lead n, counted
    // from 0, starts at word 257 + 256 * n.
    for (uint32_t v : single) PutU32(out, v);
    for (int lead : leads) {
        // Unreadable second bytes get a word too, which keeps each block at 256 words.
        for (int t = 0; t < 256; ++t) {
            Step s = Run(dec, std::string{char(lead), char(t)});
            std::vector<uint32_t> p = Points(s.out);
            uint32_t v = kNoChar;
            if (s.err == 0 && s.consumed == 2 && p.size() == 1) {
                v = p[0];
            } else if (s.err == EILSEQ && s.consumed == 0) {
                v = kNoChar;
            } else if (s.err == EILSEQ && s.consumed == 2 && s.out.empty()) {
                // Unlike the case above, the converter moved past both bytes. The separate value
                // keeps that difference, which decides where decoding goes on after the error.
                v = kBadPairTaken;
            } else {
                std::fprintf(stderr,
                             "make_web_tables: %s pair %02x %02x converts in a way not kept\n",
                             name.c_str(), lead, t);
                return false;
            }
            PutU32(out, v);
        }
    }
    for (uint32_t u = 0; u < 0x10000; ++u) {
        uint32_t v = kNoChar;
        // Surrogates are not characters and have no valid UTF-8 form, so they are not tried. They
        // still get a word, so that a word's position equals its code point.
        if (u < 0xD800 || u > 0xDFFF) {
            Step s = Run(enc, Utf8Of(u));
            if (s.err == 0 && (s.out.size() == 1 || s.out.size() == 2)) {
                // The bytes 82 A0 become 0x2A082. The count in the upper half sets a single zero
                // byte, 0x10000, apart from a two-byte result.
                v = uint32_t(s.out.size()) << 16 | uint8_t(s.out[0]);
                if (s.out.size() == 2) v |= uint32_t(uint8_t(s.out[1])) << 8;
            } else if (s.err == 0) {
                // A successful conversion to no bytes or to more than two does not fit the word. A
                // failed one is no error here and leaves kNoChar.
                std::fprintf(stderr, "make_web_tables: %s U+%04X encodes in %zu bytes\n",
                             name.c_str(), u, s.out.size());
                return false;
            }
        }
        PutU32(out, v);
    }
    // Nothing beyond the basic plane is kept: check that the converter agrees.
    for (uint32_t u : {0x10000u, 0x20000u, 0x20B9Fu, 0x1F600u}) {
        // Four sample code points, not a full search; success on any of them stops the run.
        if (Run(enc, Utf8Of(u)).err == 0) {
            std::fprintf(stderr, "make_web_tables: %s encodes U+%X, which the table cannot hold\n",
                         name.c_str(), u);
            return false;
        }
    }
    iconv_close(dec);
    iconv_close(enc);
    return WriteFile(dir + "/codepage-" + std::to_string(codepage) + ".bin", out);
}

// Tabs and line ends cannot occur in the catalog's fields.
std::string Field(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// Asks fontconfig through the same calls the web build later answers. Faces are written before the
// orders, because sort lines name them by number.
bool WriteFontCatalog(const std::string& dir) {
    FcInit();
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        std::fprintf(stderr, "make_web_tables: fontconfig has no configuration\n");
        return false;
    }
    std::string out = std::string(kCatalogMagic) + "\n";
    // fontconfig's weights for every OpenType weight a request can carry.
    out += "weights";
    // Makes exactly 1001 numbers, the count LoadCatalog insists on.
    for (int w = 0; w <= 1000; ++w) out += "\t" + std::to_string(FcWeightFromOpenType(w));
    out += "\n";

    // An empty pattern sets no condition, so FcFontList returns every face.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT,
                                       FC_SLANT, FC_SPACING, FC_OUTLINE, FC_LANG, nullptr);
    FcFontSet* set = FcFontList(config, all, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(all);
    // A face's place here is its font line number. The path is kept as fontconfig gave it, not
    // passed through Field, because it is compared with fontconfig's own paths below.
    std::vector<std::pair<std::string, int>> files;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* f = set->fonts[i];
        FcBool outline = FcFalse;
        FcPatternGetBool(f, FC_OUTLINE, 0, &outline);
        std::string file = StringOf(f, FC_FILE);
        // Skipped before both the list entry and the font line, so the numbering stays in step.
        if (file.empty()) continue;
        files.emplace_back(file, IntOf(f, FC_INDEX, 0));
        out += "font\t" + Field(file) + "\t" + std::to_string(IntOf(f, FC_INDEX, 0)) + "\t" +
               std::to_string(IntOf(f, FC_WEIGHT, FC_WEIGHT_REGULAR)) + "\t" +
               std::to_string(IntOf(f, FC_SLANT, FC_SLANT_ROMAN)) + "\t" +
               std::to_string(IntOf(f, FC_SPACING, FC_PROPORTIONAL)) + "\t" + (outline ? "1" : "0");
        // Points into the face and must not be freed. If the face has none, each language is
        // written as FcLangDifferentLang.
        FcLangSet* ls = nullptr;
        FcPatternGetLangSet(f, FC_LANG, 0, &ls);
        for (const char* lang : kCatalogLangs) {
            int has = ls ? int(FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(lang)))
                         : int(FcLangDifferentLang);
            out += "\t" + std::to_string(has);
        }
        out += "\n";
        // What the face list reports of the face, so a page lists the faces
        // without downloading each one.
        out += "listed\t" +
               std::to_string(ListedWidthOfFile(library, file.c_str(), IntOf(f, FC_INDEX, 0))) +
               "\n";
        for (int n = 0;; ++n) {
            std::string family = StringOf(f, FC_FAMILY, n);
            // The first missing or empty name ends the list.
            if (family.empty()) break;
            out += "family\t" + Field(family) + "\t" + Field(StringOf(f, FC_FAMILYLANG, n)) + "\n";
        }
    }
    if (set) FcFontSetDestroy(set);
    if (library) FT_Done_FreeType(library);

    // The orders fontconfig sorts the faces in for a slot without a named face,
    // for every generic family, language, weight step, slant and pitch.
    for (const char* generic : kCatalogGenerics) {
        // Five generic families, five languages, ten weights, two slants and two pitches make 1000
        // sort lines.
        for (const char* lang : kCatalogLangs) {
            for (int gdi = 100; gdi <= 1000; gdi += 100) {
                // The line records fontconfig's weight, not the step itself, because FcFontSort
                // compares it with the FC_WEIGHT of a request.
                int weight = FcWeightFromOpenType(gdi);
                for (int italic = 0; italic < 2; ++italic) {
                    for (int mono = 0; mono < 2; ++mono) {
                        FcPattern* pat = FcPatternCreate();
                        FcPatternAddString(pat, FC_FAMILY,
                                           reinterpret_cast<const FcChar8*>(generic));
                        FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
                        FcPatternAddInteger(pat, FC_WEIGHT, weight);
                        FcPatternAddInteger(pat, FC_SLANT,
                                            italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
                        // Spacing is left out otherwise, so the other orders are those for a
                        // request that does not mention pitch.
                        if (mono) FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
                        FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
                        // Both substitutions must come before the sort. They work the
                        // configuration's rules and defaults into the recorded order, so the
                        // catalog's reader need not apply them again.
                        FcConfigSubstitute(config, pat, FcMatchPattern);
                        FcDefaultSubstitute(pat);
                        FcResult result;
                        // FcFalse turns trimming off, so faces that add no new characters stay in
                        // the order.
                        FcFontSet* sorted = FcFontSort(config, pat, FcFalse, nullptr, &result);
                        FcPatternDestroy(pat);
                        out += "sort\t" + std::string(generic) + "\t" + lang + "\t" +
                               std::to_string(weight) + "\t" + std::to_string(italic) + "\t" +
                               std::to_string(mono);
                        for (int i = 0; sorted && i < sorted->nfont; ++i) {
                            // File and index together identify a face, since the faces of a
                            // collection share one file.
                            std::pair<std::string, int> key{StringOf(sorted->fonts[i], FC_FILE),
                                                            IntOf(sorted->fonts[i], FC_INDEX, 0)};
                            // The first equal entry gives the number; a face with no font line is
                            // left out of the order.
                            for (size_t k = 0; k < files.size(); ++k)
                                if (files[k] == key) {
                                    out += "\t" + std::to_string(k);
                                    break;
                                }
                        }
                        // Ends the line even when no face was sorted; its six fields are still a
                        // valid sort line.
                        out += "\n";
                        if (sorted) FcFontSetDestroy(sorted);
                    }
                }
            }
        }
    }
    FcConfigDestroy(config);
    return WriteFile(dir + "/fonts.catalog", out);
}

}  // namespace

// Exits with 2 for wrong arguments, 1 for the first table that fails and 0 when all are written.
// Tables finished before a failure stay in OUTDIR, which must already exist because nothing here
// creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_web_tables OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    for (int codepage : kTableCodepages)
        if (!WriteCodepage(dir, codepage)) return 1;
    return WriteFontCatalog(dir) ? 0 : 1;
}
