/*
 * Checks conversion between the Windows code pages and UTF-8 in both directions, the lookup of
 * single character codes, and the test for lead bytes. Bad input is not an error in any of these
 * tables: what cannot be converted becomes U+FFFD on the way to Unicode and "?" on the way back,
 * and the text around it must survive. The conversion tables spell text as raw bytes, so what they
 * test does not depend on the encoding of the source.
 */
#include "platform/shared/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Serves both directions: ToUtf8 reads bytes and expects utf8, FromUtf8 the reverse. Rows with
// replacements do not convert back, so each test has its own list.
struct ConvertCase {
    const char* name;
    int codepage;
    std::string bytes;
    std::string utf8;
};

TEST(CodePage, ToUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    // Literals are split where a hex digit follows an escape, because "\x40A" in one piece would
    // be read as a single escape.
    for (const auto& c : std::initializer_list<ConvertCase>{
             {"gbk", 936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文
             {"gbk with ascii", 936, "A\xD6\xD0z", "A\xE4\xB8\xADz"},
             {"shift-jis", 932, "\x82\xA0\x8A\xBF", "\xE3\x81\x82\xE6\xBC\xA2"},  // あ漢
             {"half-width kana", 932, "\xB1", "\xEF\xBD\xB1"},
             {"cp1252 euro", 1252, "\x80", "\xE2\x82\xAC"},
             {"empty", 932, "", ""},
             // A lead byte followed by a byte that cannot trail it: the lead alone
             // is replaced, the next byte is a character of its own.
             {"lead then space", 932, std::string("\x81 x"), fffd + " x"},
             // A well-formed pair the table lacks is one character.
             {"unmapped pair", 932,
              "\x85\x40"
              "A",
              fffd + "A"},
             {"invalid single byte", 932,
              "a\xFD"
              "b",
              "a" + fffd + "b"},
             {"gbk invalid 0xFF", 936, "\xFF\xD6\xD0", fffd + "\xE4\xB8\xAD"},
             {"lone lead at end sjis", 932, "ab\x82", "ab" + fffd},
             {"lone lead at end gbk", 936, "\xD6\xD0\xD6", "\xE4\xB8\xAD" + fffd},
         })
        EXPECT_EQ(ToUtf8(c.bytes, c.codepage), c.utf8) << c.name;
}

TEST(CodePage, LongTextCrossesTheConversionBuffer) {
    std::string bytes, utf8;
    for (int i = 0; i < 500; ++i) {
        bytes += "\x82\xA0";
        utf8 += "\xE3\x81\x82";
        if (i == 300) {
            // Comes after 301 pairs, or 602 bytes, and moves the later pairs to odd offsets. A
            // buffer edge at an even offset there would cut between a lead byte and its trail
            // byte.
            bytes += "\xFD";
            utf8 += "\xEF\xBF\xBD";
        }
    }
    EXPECT_EQ(ToUtf8(bytes, 932), utf8);
}

TEST(CodePage, FromUtf8) {
    // One "?" stands for one bad sequence, not for each byte: the four bytes of the emoji give
    // one, and so do the two bytes of the cut sequence.
    for (const auto& c : std::initializer_list<ConvertCase>{
             {"gbk", 936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
             {"shift-jis", 932, "\x82\xA0\x8A\xBF", "\xE3\x81\x82\xE6\xBC\xA2"},
             {"unmapped becomes ?", 932, "a?b",
              "a\xF0\x9F\x98\x80"
              "b"},  // an emoji
             {"invalid utf-8 becomes ?", 936, "a?b",
              "a\xC3"
              "b"},
             {"cut sequence at end", 936, "a?", "a\xE4\xB8"},
         })
        EXPECT_EQ(FromUtf8(c.utf8, c.codepage), c.bytes) << c.name;
}

TEST(CodePage, CodeToUnicode) {
    struct Case {
        // A double-byte code has its lead byte in the high half: 0x82A0 is the bytes 82 A0.
        // Anything above 0xFFFF cannot be a code.
        uint32_t code;
        int codepage;
        char32_t expected;
    };
    for (auto [code, cp, expected] : std::initializer_list<Case>{
             {0x41, 932, U'A'},
             {0x82A0, 932, U'あ'},
             {0xD6D0, 936, U'中'},
             {0xB1, 932, U'ｱ'},
             {0x82, 932, 0xFFFD},     // a lead byte alone
             {0x8220, 932, 0xFFFD},   // no such trail byte
             {0x4142, 932, 0xFFFD},   // two single-byte characters are not one code
             {0xD6D0, 1252, 0xFFFD},  // no double-byte characters in 1252
             {0x10000, 936, 0xFFFD},
         })
        EXPECT_EQ(CodeToUnicode(code, cp), expected)
            << std::hex << code << " cp " << std::dec << cp;
}

TEST(CodePage, LeadBytes) {
    struct Case {
        int codepage;
        unsigned char b;
        bool lead;
    };
    // Rows sit on both sides of each edge. In 932 lead bytes run from 0x81 to 0x9F and from 0xE0
    // to 0xFC, with single-byte half-width kana in the gap; in 936 they run from 0x81 to 0xFE.
    for (auto [cp, b, lead] : std::initializer_list<Case>{
             {932, 0x80, false},
             {932, 0x81, true},
             {932, 0x9F, true},
             {932, 0xA0, false},
             {932, 0xDF, false},
             {932, 0xE0, true},
             {932, 0xFC, true},
             {932, 0xFD, false},
             {936, 0x80, false},
             {936, 0x81, true},
             {936, 0xFE, true},
             {936, 0xFF, false},
             {949, 0xB0, true},
             {950, 0xA4, true},
             {1252, 0x81, false},
             {932, 0x41, false},
         })
        EXPECT_EQ(IsLeadByte(b, cp), lead) << "cp " << cp << " byte " << int(b);
}

}  // namespace
