// Compares a face with a file the page downloads in its place
// (scripts/web/copy-faces.py), with the glyph source's own load flags, at two
// sizes: the same cell numbers and family name, and
//   face_extract_probe FONT INDEX FACE_FILE: (a face of a collection alone)
//     the same character map over the whole basic plane and every glyph drawn
//     the same (advance, box and coverage);
//   face_extract_probe FONT INDEX FACE_FILE CODEPAGE: (the face's glyphs for
//     one code page) every code the code page decodes (its bytes and pairs,
//     as the glyph source decodes them) drawn the same, the face's missing
//     glyph included.
// Prints one line; exit code 0 when they draw alike, 1 when not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage_bytes.h"
#include "platform/shared/codepage.h"
#include "platform/shared/font_cell_units.h"

namespace {

struct Drawn {
    long advance = 0;
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> coverage;
    bool operator==(const Drawn&) const = default;
};

bool Draw(FT_Face face, FT_UInt glyph, Drawn& out) {
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    out.advance = slot->advance.x;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = int(bm.width);
    out.rows = int(bm.rows);
    out.coverage.clear();
    for (int r = 0; r < out.rows; ++r) {
        const unsigned char* row =
            bm.buffer + (bm.pitch >= 0 ? r : out.rows - 1 - r) *
                            static_cast<long>(bm.pitch >= 0 ? bm.pitch : -bm.pitch);
        out.coverage.insert(out.coverage.end(), row, row + out.width);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: face_extract_probe FONT INDEX FACE_FILE [CODEPAGE]\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face a = nullptr, b = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, argv[1], std::atoi(argv[2]), &a) != 0 ||
        FT_New_Face(library, argv[3], 0, &b) != 0) {
        std::printf("%s#%s: a face cannot be opened\n", argv[1], argv[2]);
        return 1;
    }
    const std::string name = std::string(argv[1]) + "#" + argv[2];
    auto differ = [&](const std::string& what) {
        std::printf("%s: not the same in %s: %s\n", name.c_str(), argv[3], what.c_str());
        return 1;
    };
    CellUnits ua = CellUnitsOf(a), ub = CellUnitsOf(b);
    if (argc == 4 && a->num_glyphs != b->num_glyphs) return differ("the glyph count");
    if (ua.ascent != ub.ascent || ua.descent != ub.descent || ua.average != ub.average ||
        ua.unitsPerEm != ub.unitsPerEm)
        return differ("the cell numbers");
    if (FT_IS_SCALABLE(a) != FT_IS_SCALABLE(b)) return differ("scalability");
    if (std::strcmp(a->family_name ? a->family_name : "", b->family_name ? b->family_name : ""))
        return differ("the family name");
    long drawn = 0;
    if (argc == 5) {
        const int codepage = std::atoi(argv[4]);
        std::vector<uint32_t> codes;
        for (uint32_t lead = 0; lead < 256; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead), codepage)) {
                codes.push_back(lead);
                continue;
            }
            for (uint32_t trail = 0; trail < 256; ++trail) codes.push_back(lead << 8 | trail);
        }
        for (FT_F26Dot6 size : {16 * 64, 24 * 64 + 32}) {
            FT_Set_Char_Size(a, size, size, 72, 72);
            FT_Set_Char_Size(b, size, size, 72, 72);
            for (uint32_t code : codes) {
                const char32_t u = CodeToUnicode(code, codepage);
                const FT_UInt ga = u == 0xFFFD ? 0 : FT_Get_Char_Index(a, FT_ULong(u));
                const FT_UInt gb = u == 0xFFFD ? 0 : FT_Get_Char_Index(b, FT_ULong(u));
                if ((ga == 0) != (gb == 0))
                    return differ("whether code " + std::to_string(code) + " has a glyph");
                Drawn da, db;
                bool oa = Draw(a, ga, da), ob = Draw(b, gb, db);
                if (oa != ob || (oa && !(da == db)))
                    return differ("code " + std::to_string(code) + " at " + std::to_string(size) +
                                  "/64 px");
                drawn += oa;
            }
        }
        std::printf("%s: the same in %s for code page %d (%ld codes drawn)\n", name.c_str(),
                    argv[3], codepage, drawn);
        return 0;
    }
    for (FT_ULong u = 0; u < 0x10000; ++u)
        if (FT_Get_Char_Index(a, u) != FT_Get_Char_Index(b, u))
            return differ("the character map at U+" + std::to_string(u));
    for (FT_F26Dot6 size : {16 * 64, 24 * 64 + 32}) {
        FT_Set_Char_Size(a, size, size, 72, 72);
        FT_Set_Char_Size(b, size, size, 72, 72);
        for (FT_Long g = 0; g < a->num_glyphs; ++g) {
            Drawn da, db;
            bool oa = Draw(a, FT_UInt(g), da), ob = Draw(b, FT_UInt(g), db);
            if (oa != ob || (oa && !(da == db)))
                return differ("glyph " + std::to_string(g) + " at " + std::to_string(size) +
                              "/64 px");
            drawn += oa;
        }
    }
    std::printf("%s: the same in %s (%ld glyphs drawn)\n", name.c_str(), argv[3], drawn);
    FT_Done_Face(a);
    FT_Done_Face(b);
    FT_Done_FreeType(library);
    return 0;
}
