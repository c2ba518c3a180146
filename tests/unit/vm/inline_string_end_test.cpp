// Inline strings at the end of a block: the commands that copy them with
// memcpy must always get bytes to point at, even when nothing is left.
#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

TEST(InlineStringAtBlockEnd, IsEmptyButNeverNull) {
    TestMachine t;
    const uint8_t block[] = {'a', 'b', 0};
    struct Case {
        const char* name;
        const uint8_t* at;
        const uint8_t* end;
    };
    for (const Case& c :
         {Case{"at the end", block + 3, block + 3}, Case{"no block", nullptr, nullptr},
          Case{"past the end", block + 3, block + 2}}) {
        t.m->operandPointer = c.at;
        t.m->operandEnd = c.end;
        t.m->operandOverrun = false;
        std::string_view s = t.m->NextInlineString();
        EXPECT_TRUE(s.empty()) << c.name;
        EXPECT_NE(s.data(), nullptr) << c.name;
        EXPECT_TRUE(t.m->operandOverrun) << c.name;
    }
}

TEST(InlineStringAtBlockEnd, ACommandCutBeforeItsTextStopsWithTheErrorBox) {
    TestMachine t;
    Script s;
    s.Op(0x00FF);  // ShowValueBox with its caption and value cut off by the block's end
    t.Load(s);
    t.Run(5);
    ASSERT_FALSE(t.boxes.shown.empty());
    EXPECT_EQ(t.boxes.shown.back().caption, "SCI System Data Error");
    EXPECT_NE(t.boxes.shown.back().text.find("Offset:$2\n"), std::string::npos)
        << t.boxes.shown.back().text;
    EXPECT_EQ(t.m->errorFlag, 2);
}

}  // namespace
