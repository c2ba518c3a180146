#include "platform/shared/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <array>
#include <memory>
#include <string>

namespace {

// The iconv names of the Windows code pages the engine meets.
std::string IconvName(int codepage) {
    switch (codepage) {
        case 932:
            return "CP932";
        case 936:
            return "CP936";
        case 949:
            return "CP949";
        case 950:
            return "CP950";
        case 1252:
            return "CP1252";
        default:
            return "CP" + std::to_string(codepage);
    }
}

// Trail-byte ranges of the double-byte code pages: a lead byte followed by
// anything else is a lone lead byte, and the byte after it is a character of its own.
bool IsTrailByte(unsigned char b, int codepage) {
    switch (codepage) {
        case 932:
            return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
        case 936:
            return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
        case 949:
            return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
        case 950:
            return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
        default:
            return false;
    }
}

// One conversion descriptor per code page and direction, opened on first use and
// kept for the thread's life: titles, boxes and every glyph lookup convert text.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

struct CacheEntry {
    int codepage = 0;
    bool toUtf8 = false;
    std::unique_ptr<Converter> converter;
};

Converter* CachedConverter(int codepage, bool toUtf8) {
    thread_local std::array<CacheEntry, 12> cache;
    CacheEntry* slot = &cache.back();  // more code pages than slots: the last is reused
    for (auto& e : cache) {
        if (e.converter && e.codepage == codepage && e.toUtf8 == toUtf8)
            return e.converter->valid() ? e.converter.get() : nullptr;
        if (!e.converter) {
            slot = &e;
            break;
        }
    }
    std::string name = IconvName(codepage);
    slot->codepage = codepage;
    slot->toUtf8 = toUtf8;
    slot->converter = toUtf8 ? std::make_unique<Converter>("UTF-8", name)
                             : std::make_unique<Converter>(name, "UTF-8");
    return slot->converter->valid() ? slot->converter.get() : nullptr;
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence that starts with b (1 for a stray byte).
size_t Utf8SequenceLength(std::string_view s, size_t at) {
    unsigned char b = static_cast<unsigned char>(s[at]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (at + n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) return 1;
    return n;
}

// Runs iconv over `in`; at a byte sequence it cannot convert it appends
// `replacement` and skips `skip(position)` bytes, then goes on.
template <typename Skip>
std::string Convert(iconv_t cd, std::string_view in, std::string_view replacement, Skip skip) {
    std::string out;
    out.reserve(in.size() * 2 + 8);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t pos = 0;
    std::array<char, 256> buffer;
    while (pos < in.size()) {
        char* src = const_cast<char*>(in.data() + pos);
        size_t srcLeft = in.size() - pos;
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        int err = errno;
        out.append(buffer.data(), size_t(dst - buffer.data()));
        pos = size_t(src - in.data());
        if (r != size_t(-1)) continue;
        if (err == E2BIG) continue;
        // EILSEQ: a byte sequence with no character; EINVAL: the text ends inside
        // a character, which is then one unreadable character.
        out.append(replacement);
        pos = err == EINVAL ? in.size() : pos + skip(pos);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Latin-1 as a last resort when the system has no converter for the code page.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) AppendUtf8(out, b);
    return out;
}

// Decodes the first scalar of valid UTF-8; the length read goes to `len`.
char32_t DecodeUtf8(std::string_view s, size_t& len) {
    len = Utf8SequenceLength(s, 0);
    unsigned char b = static_cast<unsigned char>(s[0]);
    if (len == 1) return b < 0x80 ? b : 0xFFFD;
    char32_t c = b & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

}  // namespace

std::string ToUtf8(std::string_view bytes, int codepage) {
    Converter* conv = CachedConverter(codepage, true);
    if (!conv) return Latin1ToUtf8(bytes);
    return Convert(conv->get(), bytes, kReplacementUtf8, [&](size_t at) -> size_t {
        auto lead = static_cast<unsigned char>(bytes[at]);
        if (IsLeadByte(lead, codepage) && at + 1 < bytes.size() &&
            IsTrailByte(static_cast<unsigned char>(bytes[at + 1]), codepage))
            return 2;  // a well-formed pair the table lacks
        return 1;
    });
}

std::string FromUtf8(std::string_view utf8, int codepage) {
    Converter* conv = CachedConverter(codepage, false);
    if (!conv) {
        std::string out;
        for (size_t i = 0; i < utf8.size();) {
            size_t len = 0;
            char32_t c = DecodeUtf8(utf8.substr(i), len);
            out.push_back(c < 0x100 && len > 0 ? char(c) : '?');
            i += len;
        }
        return out;
    }
    return Convert(conv->get(), utf8, "?",
                   [&](size_t at) -> size_t { return Utf8SequenceLength(utf8, at); });
}

char32_t CodeToUnicode(uint32_t code, int codepage) {
    std::string bytes;
    if (code <= 0xFF) {
        if (IsLeadByte(static_cast<unsigned char>(code), codepage)) return 0xFFFD;
        bytes.push_back(char(code));
    } else if (code <= 0xFFFF) {
        auto lead = static_cast<unsigned char>(code >> 8);
        auto trail = static_cast<unsigned char>(code & 0xFF);
        if (!IsLeadByte(lead, codepage) || !IsTrailByte(trail, codepage)) return 0xFFFD;
        bytes.push_back(char(lead));
        bytes.push_back(char(trail));
    } else {
        return 0xFFFD;
    }
    std::string utf8 = ToUtf8(bytes, codepage);
    if (utf8.empty()) return 0xFFFD;
    size_t len = 0;
    char32_t c = DecodeUtf8(utf8, len);
    return len == utf8.size() ? c : 0xFFFD;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}
