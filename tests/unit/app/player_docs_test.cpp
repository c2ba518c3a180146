// The engine's own keys and the preference keys are listed in one table each;
// --help, README and the man page must name every row, so a key added to a
// table is never an undocumented one.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/options.h"
#include "app/player/hotkeys.h"
#include "app/player/preference_keys.h"

namespace {

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(VOMARIN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PlayerDocs, EveryHotkeyIsListed) {
    const std::string help = UsageText(), readme = ReadSource("README.md"),
                      man = ReadSource("man/vomarin.1");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(man.empty());
    for (const Hotkey& h : kHotkeys) {
        EXPECT_NE(help.find(h.keys), std::string::npos) << h.keys;
        EXPECT_NE(readme.find("| " + std::string(h.keys) + " | " + std::string(h.action)),
                  std::string::npos)
            << h.keys;
        EXPECT_NE(man.find(".B " + std::string(h.keys) + "\n" + std::string(h.action)),
                  std::string::npos)
            << h.keys;
    }
}

TEST(PlayerDocs, EveryPreferenceKeyIsListed) {
    const std::string readme = ReadSource("README.md"), man = ReadSource("man/vomarin.1");
    for (const PreferenceKey& k : kPreferenceKeys) {
        EXPECT_NE(readme.find("| `" + std::string(k.name) + "` |"), std::string::npos) << k.name;
        EXPECT_NE(man.find(".B " + std::string(k.name) + "\n"), std::string::npos) << k.name;
    }
}

// The translator's options and the .ini's [vomarin] keys are in --help, README
// and the man page.
TEST(PlayerDocs, TheTranslationOptionsAreListed) {
    const std::string help = UsageText(), readme = ReadSource("README.md"),
                      man = ReadSource("man/vomarin.1");
    struct Row {
        const char* option;  // as --help and README write it
        const char* man;     // as the man page writes it
    };
    for (const Row& r :
         {Row{"--translation", "\\-\\-translation"}, Row{"--text-wrap", "\\-\\-text\\-wrap"}}) {
        EXPECT_NE(help.find(r.option), std::string::npos) << r.option;
        EXPECT_NE(readme.find("| `" + std::string(r.option)), std::string::npos) << r.option;
        EXPECT_NE(man.find(r.man), std::string::npos) << r.option;
    }
    for (const char* key : {"translation = ", "text-wrap = ", "[vomarin]"})
        EXPECT_NE(readme.find(key), std::string::npos) << key;
}

}  // namespace
