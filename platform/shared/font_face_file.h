#pragma once
// A font file opened by FreeType from its UTF-8 path. FreeType opens a named
// file with the C library's fopen, which on Windows reads the name in the ANSI
// code page: a font in C:\Users\田中\...\Fonts or a --font-dir in Japanese would
// be missing there, so on Windows the file is opened by its UTF-16 name and
// handed to FreeType as a stream.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

FT_Error OpenFontFaceFile(FT_Library library, const std::string& path, FT_Long index,
                          FT_Face* face);
