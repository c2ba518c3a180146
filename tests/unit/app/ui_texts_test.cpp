// The engine's texts for the player: every key in every language's catalogue
// once, the language from the locale's variables, the arguments put in.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/player/ui_texts.h"

namespace {

TEST(UiTexts, EveryKeyIsInEveryCatalogueOnce) {
    for (UiLanguage l : {UiLanguage::English, UiLanguage::Japanese, UiLanguage::Chinese}) {
        // Counts the rows of each key: a key given twice ends at 2 and a missing one at 0.
        std::map<int, int> seen;
        for (const UiTextRow& r : UiCatalogue(l)) {
            ++seen[int(r.key)];
            EXPECT_FALSE(r.text.empty()) << UiLanguageName(l) << " " << int(r.key);
        }
        for (int k = 0; k < int(UiText::kCount); ++k)
            EXPECT_EQ(seen[k], 1) << UiLanguageName(l) << " has key " << k << " " << seen[k]
                                  << " times";
        // Reading seen[k] above has added any missing key with 0, so the map holds at least kCount
        // entries by now. A larger size means a row whose key lies outside 0 to kCount - 1.
        EXPECT_EQ(seen.size(), size_t(UiText::kCount)) << UiLanguageName(l);
    }
}

TEST(UiTexts, TheArgumentsMatchTheEnglishOnes) {
    // A translation takes as many arguments as the English text.
    auto holes = [](std::string_view t) {
        int n = 0;
        // Counts adjacent pairs, so "{} of {}" gives 2. Writing i + 1 < size keeps an empty text
        // from wrapping the unsigned size below zero.
        for (size_t i = 0; i + 1 < t.size(); ++i) n += t[i] == '{' && t[i + 1] == '}';
        return n;
    };
    // Only the number of holes is compared, not what goes into them.
    std::map<int, int> english;
    for (const UiTextRow& r : UiCatalogue(UiLanguage::English)) english[int(r.key)] = holes(r.text);
    for (UiLanguage l : {UiLanguage::Japanese, UiLanguage::Chinese})
        for (const UiTextRow& r : UiCatalogue(l))
            EXPECT_EQ(holes(r.text), english[int(r.key)]) << UiLanguageName(l) << " " << int(r.key);
}

TEST(UiTexts, TheLanguageComesFromTheFirstLocaleVariableSet) {
    struct Row {
        const char *all, *messages, *lang;
        UiLanguage want;
    };
    // An empty variable is passed over like a null one, but "C" counts as set and gives English
    // even though lang says Japanese. Region and encoding do not matter: zh_CN and zh_TW are both
    // Chinese, and a language without a catalogue falls back to English.
    for (const Row& r : {Row{nullptr, nullptr, nullptr, UiLanguage::English},
                         Row{nullptr, nullptr, "ja_JP.UTF-8", UiLanguage::Japanese},
                         Row{nullptr, nullptr, "zh_CN.GB18030", UiLanguage::Chinese},
                         Row{"", "", "zh_TW.UTF-8", UiLanguage::Chinese},
                         Row{"C", nullptr, "ja_JP.UTF-8", UiLanguage::English},
                         Row{nullptr, "ja_JP", "en_GB.UTF-8", UiLanguage::Japanese},
                         Row{"de_DE.UTF-8", nullptr, nullptr, UiLanguage::English}})
        EXPECT_EQ(UiLanguageFromLocale(r.all, r.messages, r.lang), r.want)
            << (r.all ? r.all : "-") << " " << (r.messages ? r.messages : "-") << " "
            << (r.lang ? r.lang : "-");
    EXPECT_EQ(ParseUiLanguage("ja"), UiLanguage::Japanese);
    // Unlike the locale, an unknown code gives no value here, so the caller can tell it from
    // English.
    EXPECT_EQ(ParseUiLanguage("fr"), std::nullopt);
}

TEST(UiTexts, ArgumentsArePutInInOrder) {
    EXPECT_EQ(UiFormat(UiLanguage::English, UiText::AskReplace, {"slot 2", "2027-01-05 01:02:03"}),
              "Replace the snapshot in slot 2, taken 2027-01-05 01:02:03?");
    // A hole without an argument is left empty.
    EXPECT_EQ(UiFormat(UiLanguage::English, UiText::SlotName), "Slot ") << "a missing argument";
    EXPECT_EQ(UiBoxCodepage(UiLanguage::Japanese), 932);
    EXPECT_EQ(UiBoxCodepage(UiLanguage::Chinese), 936);
}

}  // namespace
