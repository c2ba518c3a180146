#include "tools/lib/script_text.h"

#include <cstdio>

#include "platform/shared/codepage.h"
#include "platform/shared/text_escapes.h"

namespace {

// The escapes of the assembler's strings: read as here; \r, \0 and other
// control bytes are written as \xHH.
constexpr EscapeLetter kStringLetters[] = {{'n', '\n'},        {'t', '\t'},  {'r', '\r', false},
                                           {'0', '\0', false}, {'\\', '\\'}, {'"', '"'}};
constexpr EscapeRules kStringEscapes{kStringLetters, HexEscape::Byte};

// Length of the UTF-8 sequence at s[i] and its scalar; 0 for a broken one.
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses values written with more bytes than they need, such as E0 80 80, along with
    // surrogates and anything past the Unicode range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string HexByte(unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    return buf;
}

// One character of the code page written as UTF-8, when it converts back to
// exactly these bytes; otherwise empty.
std::string RoundTripChar(std::string_view bytes, int codepage) {
    std::string utf8 = ToUtf8(bytes, codepage);
    if (utf8.empty()) return {};
    char32_t cp;
    size_t len = Utf8Sequence(utf8, 0, cp);
    // A high byte read back as ASCII would come out of the assembler as that
    // ASCII byte, so it must be written as \xNN.
    if (len == 0 || len != utf8.size() || cp < 0x80 || cp == 0xFFFD) return {};
    if (FromUtf8(utf8, codepage) != bytes) return {};
    return utf8;
}

}  // namespace

std::optional<std::string> DecodeQuoted(std::string_view body, int codepage, std::string& error) {
    std::string out;
    EscapeReader escapes(kStringEscapes);
    for (size_t i = 0; i < body.size();) {
        char c = body[i];
        if (c == '\\') {
            ++i;
            switch (escapes.Read(body, i, out)) {
                case EscapeStatus::Ok:
                    break;
                case EscapeStatus::EndsAfterBackslash:
                    error = "bad escape: a backslash ends the string";
                    return std::nullopt;
                case EscapeStatus::BadHex:
                    error = "bad escape: \\x needs two hex digits";
                    return std::nullopt;
                case EscapeStatus::Unknown:
                    error = std::string("bad escape \\") + body[i - 1];
                    return std::nullopt;
            }
            continue;
        }
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            // ASCII is the same byte in every code page the games use; going
            // through the converter would turn a backslash into a yen sign.
            out += c;
            ++i;
            continue;
        }
        char32_t cp;
        size_t len = Utf8Sequence(body, i, cp);
        if (len == 0) {
            error = "the string is not valid UTF-8";
            return std::nullopt;
        }
        std::string_view ch = body.substr(i, len);
        std::string coded = FromUtf8(ch, codepage);
        if (coded.empty() || coded == "?") {
            char buf[96];
            std::snprintf(buf, sizeof buf, "character U+%04X \"%.*s\" is not in code page %d",
                          unsigned(cp), int(ch.size()), ch.data(), codepage);
            error = buf;
            return std::nullopt;
        }
        out += coded;
        i += len;
    }
    return out;
}

std::string QuoteBytes(std::string_view bytes, int codepage) {
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (char letter = WrittenEscapeLetter(kStringEscapes, char(b))) {
            out += '\\';
            out += letter;
            ++i;
            continue;
        }
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        if (b >= 0x80) {
            size_t len = IsLeadByte(b, codepage) && i + 1 < bytes.size() ? 2 : 1;
            std::string utf8 = RoundTripChar(bytes.substr(i, len), codepage);
            if (!utf8.empty()) {
                out += utf8;
                i += len;
                continue;
            }
        }
        out += HexByte(b);
        ++i;
    }
    out += '"';
    return out;
}

// Returns how many bytes the first `count` characters take, counting two for a byte from 0x81 to
// 0xFE whatever the code page. For 41 82 A0 a count of 2 gives 3, and a count of 3 gives nothing
// because the bytes run out.
std::optional<size_t> MarkLength(std::string_view bytes, int count) {
    size_t at = 0;
    for (int k = 0; k < count; ++k) {
        if (at >= bytes.size()) return std::nullopt;
        auto b = static_cast<unsigned char>(bytes[at]);
        at += (b >= 0x81 && b <= 0xFE) ? 2 : 1;
    }
    // Catches a last character whose second byte is cut off, as with a lone 82.
    if (at > bytes.size()) return std::nullopt;
    return at;
}
