// Compares a face of a collection with the file of that face alone that the
// page downloads in its place (scripts/web/copy-faces.py): the same character
// map over the whole basic plane, the same cell numbers, and every glyph drawn
// the same (advance, box and coverage) at two sizes, with the glyph source's
// own load flags. Usage: face_extract_probe COLLECTION INDEX FACE_FILE
// Prints one line; exit code 0 when they draw alike, 1 when not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    if (argc != 4) {
        std::fprintf(stderr, "usage: face_extract_probe COLLECTION INDEX FACE_FILE\n");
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
        std::printf("%s: %s differs in %s\n", name.c_str(), what.c_str(), argv[3]);
        return 1;
    };
    CellUnits ua = CellUnitsOf(a), ub = CellUnitsOf(b);
    if (a->num_glyphs != b->num_glyphs) return differ("the glyph count");
    if (ua.ascent != ub.ascent || ua.descent != ub.descent || ua.average != ub.average ||
        ua.unitsPerEm != ub.unitsPerEm)
        return differ("the cell numbers");
    if (FT_IS_SCALABLE(a) != FT_IS_SCALABLE(b)) return differ("scalability");
    if (std::strcmp(a->family_name ? a->family_name : "", b->family_name ? b->family_name : ""))
        return differ("the family name");
    for (FT_ULong u = 0; u < 0x10000; ++u)
        if (FT_Get_Char_Index(a, u) != FT_Get_Char_Index(b, u))
            return differ("the character map at U+" + std::to_string(u));
    long drawn = 0;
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
