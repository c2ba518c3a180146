// Prints every conversion the engine makes through platform/shared/codepage.h,
// one line each: every character code to its code point, every code point of
// the basic plane to its bytes. Native and Windows builds print the lines of
// their own converters (the C library's iconv, the system's tables);
// tests/windows/codepages.sh lists the lines where the two differ.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/shared/codepage.h"

int main() {
    for (int codepage : {932, 936, 949, 950, 1252}) {
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            if (code > 0xFF && code < 0x8000) continue;  // no lead byte below 0x80
            std::printf("%d code %04X U+%04X\n", codepage, unsigned(code),
                        unsigned(CodeToUnicode(code, codepage)));
        }
        for (uint32_t u = 1; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            std::string utf8;
            AppendUtf8(utf8, char32_t(u));
            std::string bytes = FromUtf8(utf8, codepage);
            std::printf("%d point U+%04X", codepage, unsigned(u));
            for (unsigned char b : bytes) std::printf(" %02X", b);
            std::printf("\n");
        }
    }
    return 0;
}
