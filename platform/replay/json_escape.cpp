#include "platform/replay/json_escape.h"

namespace {

constexpr EscapeLetter kJsonLetters[] = {{'"', '"'},         {'\\', '\\'},       {'/', '/', false},
                                         {'b', '\b', false}, {'f', '\f', false}, {'n', '\n', false},
                                         {'r', '\r', false}, {'t', '\t', false}};

// Length of a well-formed UTF-8 sequence at `at` (shortest form, no surrogates,
// at most U+10FFFF), or 0 when the bytes there are not one.
size_t ValidSequence(std::string_view s, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(at);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // is never read past it.
    if (at + n > s.size()) return 0;
    if (byte(at + 1) < lo || byte(at + 1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

// A const at namespace scope is local to its file by default; the extern declaration in the header
// gives this one external linkage.
const EscapeRules kJsonEscapes{kJsonLetters, HexEscape::Utf16UnitU4};

std::string JsonEscape(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size() + 8);
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (char letter = WrittenEscapeLetter(kJsonEscapes, char(c))) {
            out.push_back('\\');
            out.push_back(letter);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
            ++i;
        } else if (c < 0x80) {
            out.push_back(char(c));
            ++i;
        } else if (size_t n = ValidSequence(utf8, i)) {
            out.append(utf8.substr(i, n));
            i += n;
        } else {
            // A log line must stay valid JSON even when a text was not UTF-8.
            out += "\xEF\xBF\xBD";
            // Advances by one byte only, so the next byte gets its own chance: E2 82 41 becomes
            // two U+FFFD and then "A".
            ++i;
        }
    }
    return out;
}
