// The engine's long box texts broken into lines: at spaces, after a path's
// '/', between CJK characters, never before closing punctuation; a word
// longer than a line stays whole; the paragraphs stay.
#include <gtest/gtest.h>

#include "app/player/box_text_wrap.h"

namespace {

TEST(BoxTextWrap, LinesBreakWhereATextMay) {
    struct Row {
        const char* in;
        int columns;
        const char* out;
    };
    for (const Row& r : {
             Row{"aaa bbb ccc", 7, "aaa bbb\nccc"},
             Row{"aaa bbb ccc", 80, "aaa bbb ccc"},
             Row{"aaa   bbb", 4, "aaa\nbbb"},
             Row{"あいうえお", 4, "あい\nうえ\nお"},
             Row{"あい。う", 4, "あ\nい。\nう"},
             Row{"/a/bb/ccc", 5, "/a/\nbb/\nccc"},
             Row{"abcdefghij k", 4, "abcdefghij\nk"},
             Row{"aa bb\n\ncc", 2, "aa\nbb\n\ncc"},
             Row{"文件夹 /games/x 中没有", 12, "文件夹\n/games/x 中\n没有"},
             Row{"", 10, ""},
         })
        EXPECT_EQ(WrapBoxText(r.in, r.columns), r.out) << r.in << " @" << r.columns;
}

}  // namespace
