// Prints what the code-page conversions give for a fixed, large set of inputs:
// every character code, every byte pair, every code point of the basic plane,
// and pseudo-random byte strings and UTF-8 (broken sequences included). The
// web build's run (under Node) must print the same lines as the native one.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/shared/codepage.h"
#include "tests/web/probe_random.h"

namespace {

struct Hash {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
        h = (h ^ 0xFF) * 0x100000001b3ull;  // a separator, so "ab","c" differs from "a","bc"
    }
};

void Report(const char* what, int codepage, const Hash& h) {
    std::printf("%s %d %016llx\n", what, codepage, static_cast<unsigned long long>(h.h));
}

}  // namespace

int main() {
    for (int codepage : {932, 936, 949, 950, 1252}) {
        Hash codes;
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            std::string u;
            AppendUtf8(u, CodeToUnicode(code, codepage));
            codes.Add(u);
        }
        Report("CodeToUnicode", codepage, codes);

        Hash pairs;
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            std::string bytes{char(code >> 8), char(code & 0xFF)};
            pairs.Add(ToUtf8(bytes, codepage));
            pairs.Add(ToUtf8(bytes.substr(0, 1), codepage));
        }
        Report("ToUtf8-pairs", codepage, pairs);

        Hash plane;
        for (uint32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 0x101) {
            std::string u;
            AppendUtf8(u, char32_t(c));
            plane.Add(FromUtf8(u, codepage));
        }
        Report("FromUtf8-plane", codepage, plane);

        Hash randomBytes, randomUtf8;
        Lcg lcg{uint64_t(codepage)};
        for (int i = 0; i < 20000; ++i) {
            std::string s;
            size_t n = lcg.Next() % 12;
            for (size_t k = 0; k < n; ++k) {
                uint32_t r = lcg.Next();
                // Mostly the bytes that start or continue characters.
                s += char(r % 4 == 0 ? r >> 8 : 0x80 + (r >> 8) % 0x80);
            }
            randomBytes.Add(ToUtf8(s, codepage));
            randomUtf8.Add(FromUtf8(s, codepage));
            std::string mixed;
            for (size_t k = 0; k < n; ++k) {
                uint32_t r = lcg.Next();
                std::string u;
                AppendUtf8(u, char32_t(r % 3 == 0 ? 0x3000 + r % 0x7000 : r % 0x800));
                mixed += r % 7 == 0 ? u.substr(0, u.size() - 1) : u;  // a cut sequence now and then
            }
            randomUtf8.Add(FromUtf8(mixed, codepage));
        }
        Report("ToUtf8-random", codepage, randomBytes);
        Report("FromUtf8-random", codepage, randomUtf8);
    }
    return 0;
}
