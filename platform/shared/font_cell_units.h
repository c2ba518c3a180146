#pragma once
// The em-unit numbers GDI sizes a font with, read from a FreeType face: the
// glyph source sizes every font with them, and the web build's table writer
// keeps what the face list reports of each face, so a page lists the faces
// without downloading them.
#include <ft2build.h>
#include FT_FREETYPE_H

struct CellUnits {
    double ascent = 0, descent = 0, average = 0, unitsPerEm = 1000;
};

CellUnits CellUnitsOf(FT_Face face);

// The width the face list reports for a face drawn in a 16-pixel cell.
int ListedWidthOf(const CellUnits& u);

// The face list's width of a face read from a file, as the glyph source finds
// it: 8 when the file is no scalable face FreeType can open.
int ListedWidthOfFile(FT_Library library, const char* file, int index);

// fontconfig's pattern object under which the web build's font catalog keeps
// ListedWidthOfFile of each face (the system's fontconfig never has it).
inline constexpr char kFcListedWidth[] = "vomarinlistedwidth";
