// The command reference is written from the command table, so every row must
// say what it does and name each of its operands.
#include "tools/lib/command_reference.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vm/command_table.h"

namespace {

// Splits at spaces only. A run of spaces, or one at either end, gives no empty word, so "a  b "
// yields two words and an empty string yields none, which is what a command without operands must
// have.
std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::string word;
    for (char c : s) {
        if (c == ' ') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no space after it to push it out.
    if (!word.empty()) out.push_back(word);
    return out;
}

// ASCII letters and digits with a letter first, compared by range so the locale has no say. "x2"
// passes; "2x", "a_b" and the empty string fail.
bool IsName(const std::string& w) {
    if (w.empty() || !((w[0] >= 'a' && w[0] <= 'z') || (w[0] >= 'A' && w[0] <= 'Z'))) return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

TEST(CommandReference, EveryRowHasADescriptionAndOperandNames) {
    for (const CommandInfo& c : AllCommands()) {
        const std::string row = std::string(c.name) + " " + std::to_string(c.opcode);
        EXPECT_GE(c.description.size(), 10u) << row << ": no description";
        EXPECT_EQ(c.description.find('"'), std::string_view::npos) << row;
        std::vector<std::string> names = Words(c.operandNames);
        // A wrong count ends the test at this row, while the EXPECT checks around it report and go
        // on to the next row.
        ASSERT_EQ(names.size(), c.operands.size())
            << row << ": " << c.operands.size() << " operands, names \"" << c.operandNames << "\"";
        std::set<std::string> seen;
        for (const std::string& n : names) {
            EXPECT_TRUE(IsName(n)) << row << ": operand name \"" << n << "\"";
            EXPECT_TRUE(seen.insert(n).second) << row << ": operand name " << n << " twice";
        }
    }
}

TEST(CommandReference, PagesListEveryCommand) {
    const std::string md = CommandReferenceMarkdown(), man = CommandReferenceManPage();
    for (const CommandInfo& c : AllCommands()) {
        // The cell borders and backquotes make this match a whole name: a bare search for "Jump"
        // would also be satisfied by the row of "JumpRandom".
        EXPECT_NE(md.find("| `" + std::string(c.name) + "` |"), std::string::npos) << c.name;
        EXPECT_NE(man.find("\\fB" + std::string(c.name) + "\\fR ("), std::string::npos) << c.name;
    }
    // Spot checks against rows as the table writes them.
    EXPECT_NE(md.find("| 0x0002 | `Wait` | `ms` (value) |"), std::string::npos) << md;
    EXPECT_NE(md.find("| 0x0012 | `JumpRandom` | `percent` (value), `target` (code) |"),
              std::string::npos);
    EXPECT_NE(man.find(".TH VOMARIN-COMMANDS 7"), std::string::npos);
}

}  // namespace
