// Prints the Japanese face list the glyph source reports (name bytes, family,
// width, height), one face a line, for tests/web/facelists.sh to compare: the
// web build reports it from the font catalog without any face's file, and must
// report what the native build reads from the files.
#include <cstdio>

#include "platform/shared/fonts_freetype.h"

int main() {
    FreeTypeFonts fonts;
    int count = 0;
    for (const FaceInfo& f : fonts.EnumerateJapaneseFaces()) {
        std::printf("face");
        for (unsigned char c : f.nameBytes) std::printf(" %02x", c);
        std::printf(" family %d width %d height %d\n", f.family, f.width, f.height);
        ++count;
    }
    std::printf("faces %d\n", count);
    return 0;
}
