#pragma once
// A fontconfig pattern's values as plain C++ values, for the glyph source and
// for the web build's font catalog, which must read the same fields alike.
#include <fontconfig/fontconfig.h>

#include <string>

inline std::string StringOf(FcPattern* p, const char* object, int n = 0) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

inline int IntOf(FcPattern* p, const char* object, int fallback) {
    int v = fallback;
    FcPatternGetInteger(p, object, 0, &v);
    return v;
}
