// Code places as a debugger client names them: BLOCK:OFFSET, the one form
// the adapter gives, and entryN:OFFSET, the form earlier versions gave
// source breakpoints, still taken.
#include <gtest/gtest.h>

#include <string>

#include "app/debugger/dap_scopes.h"

namespace {

TEST(DapReference, BothFormsAreTaken) {
    struct Case {
        const char* text;
        bool ok;
        int slot, entry;
        uint32_t offset;
    };
    for (Case c : std::initializer_list<Case>{
             {"0:4405", true, 0, -1, 4405},
             {"9:0", true, 9, -1, 0},
             {" 3:0x10 ", true, 3, -1, 16},
             {"entry0:4405", true, -1, 0, 4405},
             {"entry12:36", true, -1, 12, 36},
             {"10:0", false, 0, 0, 0},
             {"entry:5", false, 0, 0, 0},
             {"entry70000:5", false, 0, 0, 0},
             {"entry1:-4", false, 0, 0, 0},
             {"0:", false, 0, 0, 0},
             {"4405", false, 0, 0, 0},
             {"", false, 0, 0, 0},
         }) {
        std::optional<CodeReference> r = ParseCodeReference(c.text);
        ASSERT_EQ(r.has_value(), c.ok) << c.text;
        if (!r) continue;
        EXPECT_EQ(r->slot, c.slot) << c.text;
        EXPECT_EQ(r->entry, c.entry) << c.text;
        EXPECT_EQ(r->offset, c.offset) << c.text;
    }
    // What the adapter writes reads back as the same place.
    std::optional<CodeReference> back = ParseCodeReference(InstructionReference(4, 4405));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->slot, 4);
    EXPECT_EQ(back->offset, 4405u);
}

}  // namespace
