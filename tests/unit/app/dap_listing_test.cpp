// A block's listing for a debugger without a project: one line per command
// with its offset and the disassembler's labels, lines numbered as in the
// text the `source` request gives; a block far larger than a script is not
// listed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/debugger/dap_listing.h"
#include "tools/lib/assembler.h"

namespace {

TEST(DapListing, CommandsWithTheirOffsetsLabelsAndLines) {
    // CheckVersion is 6 bytes, Assign 10, the Jump 6.
    AssembleResult r = Assemble("CheckVersion 0\nloop: Assign g1, 2\nJump loop\n");
    ASSERT_TRUE(r.ok());
    Listing l = MakeListing(r.bytes, 936);
    struct Row {
        uint32_t offset, length;
        const char* instruction;
        const char* label;
    };
    const std::vector<Row> rows = {{0, 6, "CheckVersion 0", ""},
                                   {6, 10, "Assign g1, 2", "L_0006"},
                                   {16, 6, "Jump L_0006", ""}};
    ASSERT_EQ(l.lines.size(), rows.size()) << l.text;
    std::vector<std::string> text;
    std::istringstream in(l.text);
    for (std::string line; std::getline(in, line);) text.push_back(line);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ListingLine& got = l.lines[i];
        EXPECT_EQ(got.offset, rows[i].offset) << i;
        EXPECT_EQ(got.length, rows[i].length) << i;
        EXPECT_EQ(got.instruction, rows[i].instruction) << i;
        EXPECT_EQ(got.label, rows[i].label) << i;
        ASSERT_LE(size_t(got.line), text.size());
        EXPECT_NE(text[size_t(got.line - 1)].find(rows[i].instruction), std::string::npos) << i;
    }
    // Any offset inside a command belongs to its line.
    EXPECT_EQ(l.IndexOf(9), 1);
    EXPECT_EQ(l.At(21)->offset, 16u);
    EXPECT_EQ(l.IndexOf(4000), 2);
}

TEST(DapListing, AnEmptyOrHugeBlockHasNoLines) {
    EXPECT_TRUE(MakeListing({}, 936).lines.empty());
    std::vector<uint8_t> huge(kLargestListedBlock + 1, 0);
    Listing l = MakeListing(huge, 936);
    EXPECT_TRUE(l.lines.empty());
    EXPECT_NE(l.text.find("not listed"), std::string::npos);
    EXPECT_EQ(l.At(0), nullptr);
}

}  // namespace
