/*
 * Reads a face's vertical extent and average width in font units, taking the first usable source
 * among the OS/2 table, the hhea table and FreeType's own fields, and scales them to a list width.
 */
#include "platform/shared/font_cell_units.h"

#include "platform/shared/font_face_file.h"
#include FT_TRUETYPE_TABLES_H

#include <cmath>

CellUnits CellUnitsOf(FT_Face face) {
    CellUnits u;
    u.unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent + os2->usWinDescent) > 0) {
        u.ascent = os2->usWinAscent;
        u.descent = os2->usWinDescent;
        u.average = os2->xAvgCharWidth;
    } else if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
               hhea && hhea->Ascender - hhea->Descender > 0) {
        u.ascent = hhea->Ascender;
        // Descender is negative below the baseline, while CellUnits keeps it positive: -120
        // becomes 120.
        u.descent = -hhea->Descender;
    } else {
        u.ascent = face->ascender;
        u.descent = -face->descender;
    }
    if (u.ascent + u.descent <= 0) {
        u.ascent = u.unitsPerEm * 0.8;
        u.descent = u.unitsPerEm * 0.2;
    }
    // Only the OS/2 branch sets an average; otherwise half an em stands in.
    if (u.average <= 0) u.average = u.unitsPerEm / 2;
    return u;
}

int ListedWidthOf(const CellUnits& u) {
    // With ascent 880, descent 120 and average 500: 500 * 16 / 1000 = 8.
    return int(std::lround(u.average * 16 / (u.ascent + u.descent)));
}

int ListedWidthOfFile(FT_Library library, const char* file, int index) {
    FT_Face face = nullptr;
    if (!library || OpenFontFaceFile(library, file, index, &face) != 0) return 8;
    const int width = FT_IS_SCALABLE(face) ? ListedWidthOf(CellUnitsOf(face)) : 8;
    FT_Done_Face(face);
    return width;
}
