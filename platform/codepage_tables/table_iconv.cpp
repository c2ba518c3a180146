// iconv for the builds whose C library converts none of the Windows code pages
// (the web and Windows builds): a conversion walks one code page's table
// (LoadCodepageTable: the native C library's, or the system's) and stops,
// reports and resumes exactly where the native C library does: the engine's
// replacement rules count on it.
#include <errno.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage_tables/codepage_table.h"

namespace {

const CodepageTable* TableOf(int codepage) {
    static std::vector<std::unique_ptr<CodepageTable>> loaded;
    for (auto& t : loaded)
        if (t->codepage == codepage) return t.get();
    std::unique_ptr<CodepageTable> t = LoadCodepageTable(codepage);
    if (!t) return nullptr;
    loaded.push_back(std::move(t));
    return loaded.back().get();
}

// "CP932", "cp932", "UTF-8", "utf8": the code page, 0 for UTF-8, -1 for others.
int CodepageOfName(const char* name) {
    std::string n;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != '-' && c != '_') n += c;
    }
    if (n == "UTF8") return 0;
    if (n.size() > 2 && n.compare(0, 2, "CP") == 0) {
        int cp = 0;
        for (size_t i = 2; i < n.size(); ++i) {
            if (n[i] < '0' || n[i] > '9') return -1;
            cp = cp * 10 + (n[i] - '0');
            if (cp > 65535) return -1;
        }
        return cp;
    }
    return -1;
}

struct Descriptor {
    const CodepageTable* table;
    bool toUtf8;
};

size_t PutUtf8(uint32_t u, char* out) {
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = char(0xC0 | (u >> 6));
        out[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = char(0xE0 | (u >> 12));
        out[1] = char(0x80 | ((u >> 6) & 0x3F));
        out[2] = char(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (u >> 18));
    out[1] = char(0x80 | ((u >> 12) & 0x3F));
    out[2] = char(0x80 | ((u >> 6) & 0x3F));
    out[3] = char(0x80 | (u & 0x3F));
    return 4;
}

// One UTF-8 character at `in`: its length, or 0 with `err` set, by the C
// library's rules: C2-DF, E0-EF, F0-F7, F8-FB and FC-FD start a character of
// 2 to 6 bytes (those of 5 and 6 are never valid); the input ending inside one whose bytes so far
// are continuations is EINVAL; any other break, an overlong form, a surrogate or a value past
// U+10FFFF is EILSEQ (tests/web/codepages.sh holds the two builds to it).
size_t TakeUtf8(const unsigned char* in, size_t left, uint32_t& u, int& err) {
    unsigned char b = in[0];
    size_t n;
    if (b < 0x80) {
        u = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2, u = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, u = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, u = b & 0x07;
    } else if (b >= 0xF8 && b <= 0xFD) {
        n = b <= 0xFB ? 5 : 6, u = 0;  // the old long forms: never a character
    } else {
        err = EILSEQ;
        return 0;
    }
    if (n > left) {
        for (size_t i = 1; i < left; ++i)
            if ((in[i] & 0xC0) != 0x80) {
                err = EILSEQ;
                return 0;
            }
        err = EINVAL;
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((in[i] & 0xC0) != 0x80) {
            err = EILSEQ;
            return 0;
        }
        u = (u << 6) | (in[i] & 0x3F);
    }
    if (n > 4 || (n > 2 && (u >> (5 * n - 4)) == 0) || (u >= 0xD800 && u <= 0xDFFF) ||
        u > 0x10FFFF) {
        err = EILSEQ;
        return 0;
    }
    return n;
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
    int t = CodepageOfName(to), f = CodepageOfName(from);
    const CodepageTable* table = nullptr;
    bool toUtf8 = false;
    if (t == 0 && f > 0) {
        table = TableOf(f);
        toUtf8 = true;
    } else if (f == 0 && t > 0) {
        table = TableOf(t);
    }
    if (!table) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return reinterpret_cast<iconv_t>(new Descriptor{table, toUtf8});
}

int iconv_close(iconv_t cd) {
    delete reinterpret_cast<Descriptor*>(cd);
    return 0;
}

size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    if (!in || !*in) return 0;  // a reset: these conversions keep no state
    const Descriptor& d = *reinterpret_cast<Descriptor*>(cd);
    const CodepageTable& t = *d.table;
    while (*inLeft > 0) {
        auto* src = reinterpret_cast<const unsigned char*>(*in);
        char bytes[4];
        size_t used, made;
        if (d.toUtf8) {
            uint32_t u = t.single[src[0]];
            used = 1;
            if (u == kLeadByte) {
                if (*inLeft < 2) {
                    errno = EINVAL;
                    return size_t(-1);
                }
                u = t.pairs[size_t(t.leadRow[src[0]]) * 256 + src[1]];
                used = 2;
                if (u == kBadPairTaken) {
                    *in += 2;
                    *inLeft -= 2;
                    errno = EILSEQ;
                    return size_t(-1);
                }
            }
            if (u == kNoChar) {
                errno = EILSEQ;
                return size_t(-1);
            }
            made = PutUtf8(u, bytes);
        } else {
            uint32_t u = 0;
            int err = 0;
            used = TakeUtf8(src, *inLeft, u, err);
            if (used == 0) {
                errno = err;
                return size_t(-1);
            }
            uint32_t e = u < 0x10000 ? t.encode[u] : kNoChar;
            if (e == kNoChar) {
                errno = EILSEQ;
                return size_t(-1);
            }
            made = e >> 16;
            bytes[0] = char(e & 0xFF);
            bytes[1] = char((e >> 8) & 0xFF);
        }
        if (made > *outLeft) {
            errno = E2BIG;
            return size_t(-1);
        }
        std::memcpy(*out, bytes, made);
        *out += made;
        *outLeft -= made;
        *in += used;
        *inLeft -= used;
    }
    return 0;
}

}  // extern "C"
