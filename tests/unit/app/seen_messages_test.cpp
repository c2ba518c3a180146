/*
 * Checks how message keys are told apart, stored and read back. SeenMessages::Key builds a key
 * from archive, entry, offset and source text; Add puts it in the set and returns true only for a
 * new key. The two tests that use a file work in a directory of their own under the test temp
 * directory and remove it at the end, while the parsing test feeds text straight to Parse. Changed
 * reads false after a save or a parse.
 */
#include "app/player/seen_messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SeenMessages, KeysTellPositionsAndTextsApart) {
    struct Case {
        const char* archive;
        int entry;
        uint32_t offset;
        const char* source;
    };
    // The first row is the base. The next four differ from it in one part each, and the last has
    // an empty archive name with entry -1.
    const Case cases[] = {
        {"scripts.arc", 0, 100, "#S00 text"}, {"scripts.arc", 0, 101, "#S00 text"},
        {"scripts.arc", 1, 100, "#S00 text"}, {"other.arc", 0, 100, "#S00 text"},
        {"scripts.arc", 0, 100, "#S01 text"}, {"", -1, 100, "#S00 text"},
    };
    SeenMessages seen;
    for (const Case& c : cases)
        EXPECT_TRUE(seen.Add(SeenMessages::Key(c.archive, c.entry, c.offset, c.source)))
            << c.archive << " " << c.entry << " " << c.offset << " " << c.source;
    EXPECT_EQ(seen.Size(), std::size(cases));
    // Building the keys again from the same parts also shows that equal parts give equal keys.
    for (const Case& c : cases)
        EXPECT_FALSE(seen.Add(SeenMessages::Key(c.archive, c.entry, c.offset, c.source)));
}

TEST(SeenMessages, ASavedSetComesBackInTheNextRun) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / "seen_messages_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "seen.txt").string();
    SeenMessages first;
    // The tab in the name is also the separator between a line's fields, so writing it as it is
    // would split the line wrongly on Load.
    const std::string key = SeenMessages::Key("a\tb.arc", 3, 7, "text");
    first.Add(key);
    first.Add(SeenMessages::Key("scripts.arc", 0, 9, "other"));
    ASSERT_TRUE(first.Save(path));
    EXPECT_FALSE(first.Changed());
    SeenMessages second;
    ASSERT_TRUE(second.Load(path));
    EXPECT_EQ(second.Size(), 2u);
    EXPECT_TRUE(second.Contains(key));
    EXPECT_FALSE(second.Contains(SeenMessages::Key("scripts.arc", 0, 9, "others")));
    std::filesystem::remove_all(dir);
}

// Two runs that read the file before either wrote it: the second write keeps
// what the first one added.
TEST(SeenMessages, ASaveMergesWhatAnotherRunSaved) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / "seen_messages_merge_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "seen.txt").string();
    // A run that stopped at an ASSERT may have left the file behind. Both loads must start from no
    // file, which counts as success.
    std::filesystem::remove(path);
    SeenMessages first, second;
    ASSERT_TRUE(first.Load(path));
    ASSERT_TRUE(second.Load(path));
    const std::string a = SeenMessages::Key("scripts.arc", 0, 1, "a");
    const std::string b = SeenMessages::Key("scripts.arc", 0, 2, "b");
    first.Add(a);
    second.Add(b);
    ASSERT_TRUE(first.Save(path));
    // The second set loaded before the first one saved and holds only b, so a plain overwrite
    // would lose a and leave a size of 1.
    ASSERT_TRUE(second.Save(path));
    SeenMessages after;
    ASSERT_TRUE(after.Load(path));
    EXPECT_EQ(after.Size(), 2u);
    EXPECT_TRUE(after.Contains(a));
    EXPECT_TRUE(after.Contains(b));
    std::filesystem::remove_all(dir);
}

TEST(SeenMessages, LinesThatAreNotKeysAreSkipped) {
    SeenMessages seen;
    seen.Parse(
        "scripts.arc\t0\t12\t0123456789abcdef\n"
        "scripts.arc\t0\t12\n"                    // too few fields
        "scripts.arc\tx\t12\t0123456789abcdef\n"  // entry not a number
        "scripts.arc\t0\t12\t0123456789ABCDEF\n"  // upper-case hash
        "scripts.arc\t0\t12\t0123456789abcdef\textra\n"
        "\n");
    EXPECT_EQ(seen.Size(), 1u);
    // Keys that came in by parsing do not count as something new to save.
    EXPECT_FALSE(seen.Changed());
}

}  // namespace
