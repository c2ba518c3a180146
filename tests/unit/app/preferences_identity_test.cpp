// The preferences section of a game is keyed by its identity (IdentifyGame),
// and the section the last release kept under the .ini's path moves there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/player/preferences.h"
#include "tests/support/preferences_folder.h"

namespace {

namespace fs = std::filesystem;

class PreferencesIdentity : public PreferencesFolderTest {
protected:
    PreferencesIdentity() : PreferencesFolderTest("vomarin_prefs_id_") {}
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The file's sections and values, without its comments and blank lines.
    std::string Lines() const {
        std::string kept;
        std::ifstream in(path_, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') kept += line + "\n";
        return kept;
    }
};

TEST(PreferencesIdentityName, IsOneSectionHeader) {
    struct Row {
        const char* id;
        const char* section;
    };
    for (const Row& r : std::initializer_list<Row>{
             {"demo-0123abcd", "game demo-0123abcd"},
             {"two words-ffffffff", "game two words-ffffffff"},
             {"a]b-00000001", "game a_b-00000001"},
             {"tab\there-00000002", "game tab_here-00000002"},
             {"line\nbreak-00000003", "game line_break-00000003"},
         })
        EXPECT_EQ(GameIdSectionName(r.id), r.section) << r.id;
}

// What the file holds, what Load finds for the game "demo-0123abcd" whose .ini
// is /g/demo.ini, and what the file holds after a Save.
TEST_F(PreferencesIdentity, TheSectionOfTheIniPathMovesToTheIdentity) {
    struct Row {
        const char* name;
        std::string before;
        const char* id;
        bool migrated;
        const char* scaleMode;  // what the game reads
        std::string after;      // the file after Save (before: unchanged)
    };
    const std::string other = "[game /g/other.ini]\nscale-mode = fit\n";
    for (const Row& r : std::initializer_list<Row>{
             {"moved_with_its_values_in_order",
              "[defaults]\nfilter = smooth\n\n[game /g/demo.ini]\nscale-mode = stretch\n"
              "title = Demo\n\n" +
                  other,
              "demo-0123abcd", true, "stretch",
              "[defaults]\nfilter = smooth\n[game demo-0123abcd]\nscale-mode = stretch\n"
              "title = Demo\n" +
                  other},
             {"the_identity_has_its_own_already",
              "[game /g/demo.ini]\nscale-mode = stretch\n\n[game demo-0123abcd]\n"
              "scale-mode = integer\n",
              "demo-0123abcd", false, "integer", ""},
             {"another_game_of_the_same_name_keeps_its_own",
              "[game demo-ffff0000]\nscale-mode = integer\n", "demo-0123abcd", false, nullptr, ""},
             {"nothing_to_move", "[defaults]\nscale-mode = integer\n", "demo-0123abcd", false,
              "integer", ""},
             {"no_identity_keeps_the_path", "[game /g/demo.ini]\nscale-mode = stretch\n", "", false,
              "stretch", ""},
         }) {
        Write(r.before);
        std::string warning;
        Preferences p = Preferences::Load(path_, r.id, "/g/demo.ini", warning);
        EXPECT_EQ(warning, "") << r.name;
        EXPECT_EQ(p.Migrated(), r.migrated) << r.name;
        EXPECT_EQ(p.GameSection(),
                  *r.id ? std::string("game ") + r.id : std::string("game /g/demo.ini"))
            << r.name;
        const std::optional<std::string> mode =
            p.GetChoice("scale-mode", {"fit", "integer", "stretch"});
        if (r.scaleMode)
            EXPECT_EQ(mode, r.scaleMode) << r.name;
        else
            EXPECT_EQ(mode, std::nullopt) << r.name;
        ASSERT_TRUE(p.Save()) << r.name;
        if (r.migrated)
            EXPECT_EQ(Lines(), r.after) << r.name;
        else
            EXPECT_EQ(Read(), r.before) << r.name;
        EXPECT_FALSE(fs::exists(path_ + ".tmp")) << r.name;
    }
}

// A file that does not parse is never rewritten, so nothing moves in it.
TEST_F(PreferencesIdentity, AFileThatDoesNotParseMovesNothing) {
    const std::string broken = "[game /g/demo.ini]\nscale-mode = stretch\nnot a value\n";
    Write(broken);
    std::string warning;
    Preferences p = Preferences::Load(path_, "demo-0123abcd", "/g/demo.ini", warning);
    EXPECT_NE(warning.find("line 3"), std::string::npos) << warning;
    EXPECT_FALSE(p.Migrated());
    EXPECT_EQ(Read(), broken);
}

// Moved and then changed: the game's new value lands in the moved section,
// and a second start finds it there without moving anything again.
TEST_F(PreferencesIdentity, AMovedSectionTakesTheChangesAndStaysMoved) {
    Write("[game /g/demo.ini]\nskip-factor = 4\n");
    std::string warning;
    {
        Preferences p = Preferences::Load(path_, "demo-0123abcd", "/g/demo.ini", warning);
        ASSERT_TRUE(p.Migrated());
        p.SetInt("skip-factor", 16);
        ASSERT_TRUE(p.Save());
    }
    EXPECT_EQ(Lines(), "[game demo-0123abcd]\nskip-factor = 16\n");
    Preferences again = Preferences::Load(path_, "demo-0123abcd", "/g/demo.ini", warning);
    EXPECT_FALSE(again.Migrated());
    EXPECT_EQ(again.GetInt("skip-factor", 1, 64), 16);
}

// The interface language is the player's, not one game's: set from one game it
// goes to the defaults, replaces that game's own old value, and another game
// (of the same .ini name) reads it too.
TEST_F(PreferencesIdentity, AValueForEveryGameGoesToTheDefaults) {
    Write(
        "[game demo-0123abcd]\nui-language = zh\nfilter = smooth\n\n"
        "[game demo-ffff0000]\nfilter = nearest\n");
    std::string warning;
    {
        Preferences p = Preferences::Load(path_, "demo-0123abcd", "/g/demo.ini", warning);
        p.SetForEveryGame("ui-language", "ja");
        ASSERT_TRUE(p.Save());
    }
    EXPECT_EQ(Lines(),
              "[game demo-0123abcd]\nfilter = smooth\n[game demo-ffff0000]\nfilter = nearest\n"
              "[defaults]\nui-language = ja\n");
    Preferences other = Preferences::Load(path_, "demo-ffff0000", "/h/demo.ini", warning);
    EXPECT_EQ(other.GetChoice("ui-language", {"en", "ja", "zh"}), "ja");
    EXPECT_EQ(other.Get("filter"), "nearest");
}

}  // namespace
