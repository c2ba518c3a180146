// POSIX paths are bytes: FreeType opens the file by its name.
#include "platform/shared/font_face_file.h"

FT_Error OpenFontFaceFile(FT_Library library, const std::string& path, FT_Long index,
                          FT_Face* face) {
    return FT_New_Face(library, path.c_str(), index, face);
}
