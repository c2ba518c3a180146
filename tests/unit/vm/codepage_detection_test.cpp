// Which code page the script archive's texts are written in: Japanese texts
// (kana, Shift-JIS punctuation) against Chinese ones (GB2312 characters), with
// the undecided cases falling back to 936.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/codepage_detection.h"

namespace {

// "これは日本語のテキストです。" and friends, as Shift-JIS bytes.
const std::string kJapanese =
    "\x82\xb1\x82\xea\x82\xcd\x93\xfa\x96{\x8c\xea\x82\xcc\x83"
    "e\x83L\x83X\x83g\x82\xc5\x82\xb7"
    "\x81"
    "B";
// "ＭＳ ゴシック": a face name, four katakana.
const std::string kFaceName = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
// "春天的傍晚，公园里飘着淡淡的花香。" as GBK bytes.
const std::string kChinese =
    "\xb4\xba\xcc\xec\xb5\xc4\xb0\xf8\xcd\xed\xa3\xac\xb9\xab\xd4\xb0\xc0\xef\xc6\xae\xd7\xc5"
    "\xb5\xad\xb5\xad\xb5\xc4\xbb\xa8\xcf\xe3\xa1\xa3";
// Half-width katakana "ｺﾝﾆﾁﾊ": single bytes 0xA1-0xDF of code page 932.
const std::string kHalfWidthKana = "\xba\xdd\xc6\xc1\xca";

struct DetectionCase {
    const char* name;
    std::vector<std::string> texts;
    int codepage;
};

TEST(CodepageDetection, TextsChooseTheirCodePage) {
    for (const DetectionCase& row : std::initializer_list<DetectionCase>{
             {"no texts at all", {}, 936},
             {"ASCII only", {"Hello", "Start", "save1.dat"}, 936},
             {"Japanese sentences", {kJapanese, kJapanese}, 932},
             {"Chinese sentences", {kChinese, kChinese}, 936},
             {"one Japanese line is a sentence or two of kana", {kJapanese + kJapanese}, 932},
             {"a Japanese face name in a Chinese game", {kChinese, kFaceName}, 936},
             {"a Japanese face name in an English game", {"Hello", kFaceName, kFaceName}, 936},
             {"a Japanese game with one Chinese line", {kJapanese, kJapanese, kChinese}, 932},
             {"a Chinese game with one Japanese line",
              {kChinese, kChinese, kChinese, kJapanese},
              936},
             {"half-width katakana are no kana pairs", {kHalfWidthKana, kHalfWidthKana}, 936},
             {"a lead byte cut at the end", {std::string("\x82"), "\x83"}, 936},
         }) {
        CodepageEvidence evidence;
        for (const std::string& t : row.texts) WeighText(t, evidence);
        EXPECT_EQ(ChooseCodepage(evidence), row.codepage) << row.name;
        EXPECT_EQ(evidence.texts, row.texts.size()) << row.name;
    }
}

// The walk finds the inline texts of the commands that carry them and skips
// everything else, as the command table lays the bytes out.
TEST(CodepageDetection, InlineTextsOfAScriptBlock) {
    std::vector<uint8_t> block;
    auto put = [&](std::initializer_list<uint8_t> bytes) { block.insert(block.end(), bytes); };
    auto text = [&](const std::string& s) {
        block.insert(block.end(), s.begin(), s.end());
        block.push_back(0);
    };
    put({0x00, 0x05});  // SetWindowTitle "Title"
    text("Title");
    put({0x00, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0});  // ShowText 4, 0, "Hi"
    text("Hi");
    put({0x00, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x02, 0x10});  // ShowText 4, 0, s0
    put({0x05, 0x00, 0x05, 0x00});              // 0x0005 Yield twice (not texts)
    put({0x20, 0x01, 0x00, 0x00, 0x02, 0x10});  // AssignText s0, "" (empty: not weighed)
    text("");
    put({0x20, 0x01, 0x00, 0x00, 0x02, 0x10});  // AssignText s0, a text cut by the block's end
    block.push_back('x');
    std::vector<std::string> found;
    CollectInlineTexts(block, found);
    EXPECT_EQ(found, (std::vector<std::string>{"Title", "Hi"}));
}

}  // namespace
