#pragma once
// The byte tables of the double-byte code pages the games are written in, and
// the font character sets that stand for them. Pure tables: every text walk of
// the engine (glyphs, extents, the input box, click-wait marks, menus, the
// message reveal) and the platform's conversions share them, so a character is
// never split in one place and whole in another.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The font character sets of the code pages (LOGFONT's lfCharSet).
constexpr uint8_t kShiftJisCharSet = 128;
constexpr uint8_t kHangulCharSet = 129;
constexpr uint8_t kGb2312CharSet = 134;
constexpr uint8_t kBig5CharSet = 136;

// A byte that starts a two-byte character. Shift-JIS (932) leads with
// 0x81-0x9F and 0xE0-0xFC only: its single-byte katakana 0xA1-0xDF are
// characters of their own. The Chinese and Korean code pages lead with 0x81-0xFE.
constexpr bool IsLeadByte(unsigned char b, int codepage) {
    switch (codepage) {
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;
    }
}

// The message reveal of a Chinese game also takes 0xFF with the byte after it,
// and scripts written for it were tested that way; Shift-JIS keeps its table.
constexpr bool IsRevealLeadByte(unsigned char b, int codepage) {
    return codepage == 932 ? IsLeadByte(b, codepage) : b >= 0x81;
}

// Bytes the character at `at` takes within `text` (0 at the end): 2 for a lead
// byte with a byte after it, else 1.
constexpr size_t CharacterLength(std::string_view text, size_t at, int codepage) {
    if (at >= text.size()) return 0;
    return IsLeadByte(static_cast<unsigned char>(text[at]), codepage) && at + 1 < text.size() ? 2
                                                                                              : 1;
}

// The code page of a font character set; ANSI (1252) for the rest.
constexpr int CodepageOfCharset(uint8_t charset) {
    switch (charset) {
        case kShiftJisCharSet:
            return 932;
        case kHangulCharSet:
            return 949;
        case kGb2312CharSet:
            return 936;
        case kBig5CharSet:
            return 950;
        default:
            return 1252;
    }
}

// The font character set of a game's code page: a Japanese game's font slots
// ask for Shift-JIS faces, a Chinese game's (the default) for GB2312 ones.
constexpr uint8_t CharsetOfCodepage(int codepage) {
    switch (codepage) {
        case 932:
            return kShiftJisCharSet;
        case 949:
            return kHangulCharSet;
        case 950:
            return kBig5CharSet;
        default:
            return kGb2312CharSet;
    }
}
