// Code-page tables made from the system's own conversion (MultiByteToWideChar
// and WideCharToMultiByte with the code page named, so the system's locale
// plays no part): every byte, every pair after a lead byte and every code
// point of the basic plane, as the other builds' tables hold them.
// tests/windows/codepages.sh lists where they differ from the native build's.
#include <windows.h>

#include <memory>

#include "platform/codepage_tables/codepage_table.h"

namespace {

// The code point of `bytes`, or kNoChar when the system does not decode them
// as exactly one character of the basic plane.
uint32_t Decode(int codepage, const char* bytes, int length) {
    wchar_t wide[4];
    int made = MultiByteToWideChar(UINT(codepage), MB_ERR_INVALID_CHARS, bytes, length, wide, 4);
    if (made != 1 || (wide[0] >= 0xD800 && wide[0] <= 0xDFFF)) return kNoChar;
    return uint32_t(wide[0]);
}

// byte count << 16 | second byte << 8 | first byte, or kNoChar when the code
// page has no character for `u` (a best-fit stand-in is no character).
uint32_t Encode(int codepage, wchar_t u) {
    char out[8];
    BOOL usedDefault = FALSE;
    DWORD flags =
        codepage == 1252 || codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950
            ? WC_NO_BEST_FIT_CHARS
            : 0;
    int made =
        WideCharToMultiByte(UINT(codepage), flags, &u, 1, out, sizeof out, nullptr, &usedDefault);
    if (made < 1 || made > 2 || usedDefault) return kNoChar;
    uint32_t v = uint32_t(made) << 16 | uint8_t(out[0]);
    if (made == 2) v |= uint32_t(uint8_t(out[1])) << 8;
    return v;
}

}  // namespace

std::unique_ptr<CodepageTable> SystemCodepageTable(int codepage) {
    CPINFO info;
    if (!GetCPInfo(UINT(codepage), &info)) return nullptr;
    auto t = std::make_unique<CodepageTable>();
    t->codepage = codepage;
    int leads = 0;
    for (int b = 0; b < 256; ++b) {
        if (info.MaxCharSize > 1 && IsDBCSLeadByteEx(UINT(codepage), BYTE(b))) {
            t->single[size_t(b)] = kLeadByte;
            t->leadRow[size_t(b)] = leads++;
        } else {
            char byte = char(b);
            t->single[size_t(b)] = Decode(codepage, &byte, 1);
            t->leadRow[size_t(b)] = -1;
        }
    }
    t->pairs.assign(size_t(leads) * 256, kNoChar);
    for (int b = 0; b < 256; ++b) {
        if (t->leadRow[size_t(b)] < 0) continue;
        for (int trail = 0; trail < 256; ++trail) {
            char pair[2] = {char(b), char(trail)};
            t->pairs[size_t(t->leadRow[size_t(b)]) * 256 + size_t(trail)] =
                Decode(codepage, pair, 2);
        }
    }
    t->encode.assign(65536, kNoChar);
    for (uint32_t u = 0; u < 0x10000; ++u)
        if (u < 0xD800 || u > 0xDFFF) t->encode[u] = Encode(codepage, wchar_t(u));
    return t;
}
