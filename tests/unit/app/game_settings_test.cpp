// The [vomarin] section of a game's .ini, as players and translators write it.
#include "app/game_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GameSettings, ReadsTheVomarinSection) {
    struct Case {
        const char* ini;
        const char* translation;  // "" for none
        const char* textWrap;
        int codepage;  // 0 for none
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"scripts.arc\n", "", "", 0, {}},
        {"scripts.arc\n[vomarin]\ntranslation = en.po\ntext-wrap = word\ncodepage = 932\n",
         "en.po",
         "word",
         932,
         {}},
        // Windows line ends, any case of the section's name, comments, blank lines.
        {"scripts.arc\r\n\r\n; mine\r\n[VoMarin]\r\n# a comment\r\ntext-wrap=off\r\n",
         "",
         "off",
         0,
         {}},
        // Other sections are the original program's business, not ours.
        {"scripts.arc\n[Other]\ntranslation = no.po\n[vomarin]\ncodepage=936\n", "", "", 936, {}},
        // The first line is the archive, even when it looks like a section.
        {"[vomarin]\ntranslation = a.po\n", "", "", 0, {}},
        {"scripts.arc\n[vomarin]\ncolour = blue\n",
         "",
         "",
         0,
         {"game.ini:3: unknown key \"colour\" in [vomarin] (translation, text-wrap, codepage): "
          "ignored"}},
        {"scripts.arc\n[vomarin]\ntext-wrap = sideways\ncodepage = 950\nwrap\ntranslation =\n",
         "",
         "",
         0,
         {"game.ini:3: text-wrap is off or word, not \"sideways\": ignored",
          "game.ini:4: codepage is 932 or 936, not \"950\": ignored",
          "game.ini:5: a [vomarin] line is \"key = value\": ignored",
          "game.ini:6: translation names no file: ignored"}},
    };
    for (const Case& c : cases) {
        GameSettings s = ReadGameSettings(c.ini, "game.ini");
        EXPECT_EQ(s.translation.value_or(""), c.translation) << c.ini;
        EXPECT_EQ(s.textWrap.value_or(""), c.textWrap) << c.ini;
        EXPECT_EQ(s.codepage.value_or(0), c.codepage) << c.ini;
        EXPECT_EQ(s.warnings, c.warnings) << c.ini;
    }
}

}  // namespace
