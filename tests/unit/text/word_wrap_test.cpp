// Where a message line may break under --text-wrap word: after spaces between
// words, between CJK characters, never before closing punctuation or after
// opening punctuation.
#include "text/word_wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "|" marks each place a line may break in `text`.
std::string Breaks(const std::string& text, int codepage) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (BreakBefore(text, i, codepage)) out += '|';
        out += text[i];
    }
    return out;
}

TEST(WordWrap, BreaksWhereALineMay) {
    struct Case {
        std::string text;
        int codepage;
        std::string breaks;
    };
    // GBK: 你 C4E3, 好 BAC3, ， A3AC, 。 A1A3, “ A1B0, ” A1B1.
    // Shift-JIS: あ 82A0, っ 82C1, 。 8142, 「 8175, 」 8176.
    for (const Case& c : std::initializer_list<Case>{
             {"Hello world, again.", 936, "Hello |world, |again."},
             {"two  spaces", 936, "two  |spaces"},
             {"(quoted) words", 936, "(quoted) |words"},
             {"end ?", 936, "end ?"},
             {"\xC4\xE3\xBA\xC3\xA3\xAC\xC4\xE3\xBA\xC3\xA1\xA3", 936,
              "\xC4\xE3|\xBA\xC3\xA3\xAC|\xC4\xE3|\xBA\xC3\xA1\xA3"},
             {"A\xC4\xE3"
              "B",
              936, "A|\xC4\xE3|B"},
             {"\xA1\xB0\xC4\xE3\xA1\xB1\xBA\xC3", 936, "\xA1\xB0\xC4\xE3\xA1\xB1|\xBA\xC3"},
             {"\x82\xA0\x82\xC1\x82\xA0\x81\x42", 932, "\x82\xA0\x82\xC1|\x82\xA0\x81\x42"},
             {"\x81\x75\x82\xA0\x81\x76\x82\xA0", 932, "\x81\x75\x82\xA0\x81\x76|\x82\xA0"},
             // A trail byte that looks like a lead byte is not a place to break.
             {"\x82\x82\x82\xA0", 932, "\x82\x82|\x82\xA0"},
         })
        EXPECT_EQ(Breaks(c.text, c.codepage), c.breaks) << c.text;
}

}  // namespace
