/*
 * Decodes one backslash escape at a time according to a format's rule table. The letter table is
 * tried first, then the format's hex form, and what neither claims is either kept as itself or
 * reported as unknown. Callers pass the position just after the backslash and must keep one reader
 * for a whole string, since a high surrogate can wait between calls.
 */
#include "platform/shared/text_escapes.h"

#include "platform/shared/codepage.h"

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {

// Exactly `count` hex digits at `pos`; false (pos unchanged) when fewer follow.
bool FixedHex(std::string_view text, size_t& pos, int count, uint32_t& value) {
    // Needs pos no greater than text.size(), or the unsigned subtraction wraps; Read has checked
    // this before it calls.
    if (text.size() - pos < size_t(count)) return false;
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
        int d = HexDigitValue(text[pos + size_t(i)]);
        if (d < 0) return false;
        v = v * 16 + uint32_t(d);
    }
    pos += size_t(count);
    value = v;
    return true;
}

bool IsHigh(uint32_t u) {
    return u >= 0xD800 && u < 0xDC00;
}
bool IsLow(uint32_t u) {
    return u >= 0xDC00 && u < 0xE000;
}

}  // namespace

EscapeStatus EscapeReader::Read(std::string_view text, size_t& pos, std::string& out) {
    if (pos >= text.size()) return EscapeStatus::EndsAfterBackslash;
    const char e = text[pos++];
    for (const EscapeLetter& l : rules_.letters) {
        if (l.letter != e) continue;
        out += l.byte;
        return EscapeStatus::Ok;
    }
    switch (rules_.hex) {
        case HexEscape::Byte:
            // Leaving the switch hands the letter to the shared fallback at the end.
            if (e != 'x') break;
            if (uint32_t b; FixedHex(text, pos, 2, b)) {
                out += char(b);
                return EscapeStatus::Ok;
            }
            return EscapeStatus::BadHex;
        case HexEscape::Utf16Unit: {
            if (e != 'x') break;
            uint32_t unit = 0;
            int digits = 0;
            // Takes up to four digits and stops at the first other character: "\x41g" gives 0x41
            // and leaves the g, while "\x00412" leaves the 2.
            while (digits < 4 && pos < text.size() && HexDigitValue(text[pos]) >= 0) {
                unit = unit * 16 + uint32_t(HexDigitValue(text[pos++]));
                ++digits;
            }
            if (digits == 0) return EscapeStatus::BadHex;
            // A high half waits for the low half of a later escape; whatever
            // comes between is kept as it comes.
            if (IsHigh(unit)) {
                pendingHigh_ = unit;
                return EscapeStatus::Ok;
            }
            // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (IsLow(unit) && pendingHigh_)
                unit = 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (unit - 0xDC00);
            pendingHigh_ = 0;
            AppendUtf8(out, char32_t(unit));
            return EscapeStatus::Ok;
        }
        case HexEscape::Utf16UnitU4: {
            if (e != 'u') break;
            uint32_t u;
            if (!FixedHex(text, pos, 4, u)) return EscapeStatus::BadHex;
            // A high half joins the low half written right after it.
            if (IsHigh(u) && text.substr(pos, 2) == "\\u") {
                // Remembers the second backslash. If that escape is no low half, pos returns here
                // so the next Read decodes it by itself, and the first half becomes U+FFFD below.
                size_t back = pos;
                pos += 2;
                uint32_t low;
                if (!FixedHex(text, pos, 4, low)) return EscapeStatus::BadHex;
                if (IsLow(low))
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                else
                    pos = back;
            }
            if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;  // a lone half
            AppendUtf8(out, char32_t(u));
            return EscapeStatus::Ok;
        }
        case HexEscape::None:
            break;
    }
    if (!rules_.othersStandForThemselves) return EscapeStatus::Unknown;
    out += e;
    return EscapeStatus::Ok;
}

char WrittenEscapeLetter(const EscapeRules& rules, char byte) {
    // Entries that are only read are skipped, so a byte may be decoded from a letter yet give 0
    // here.
    for (const EscapeLetter& l : rules.letters)
        if (l.byte == byte && l.written) return l.letter;
    return 0;
}
