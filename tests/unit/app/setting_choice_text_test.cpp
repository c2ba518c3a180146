// The settings panel's display choices in the player's language: English
// shows the names the command line and the preferences take; Japanese and
// Chinese their own words; a name it does not know stays as it is.
#include <gtest/gtest.h>

#include "app/player/setting_choice_text.h"

namespace {

TEST(SettingChoiceText, EveryChoiceInEveryLanguage) {
    struct Row {
        const char* name;
        const char* ja;
        const char* zh;
    };
    for (const Row& r :
         {Row{"fit", "ウインドウに合わせる", "适应窗口"}, Row{"integer", "整数倍", "整数倍"},
          Row{"stretch", "引き伸ばす", "拉伸"}, Row{"nearest", "ニアレストネイバー", "最近邻"},
          Row{"smooth", "なめらか", "平滑"}}) {
        EXPECT_EQ(SettingChoiceText(UiLanguage::English, r.name), r.name);
        EXPECT_EQ(SettingChoiceText(UiLanguage::Japanese, r.name), r.ja) << r.name;
        EXPECT_EQ(SettingChoiceText(UiLanguage::Chinese, r.name), r.zh) << r.name;
    }
    EXPECT_EQ(SettingChoiceText(UiLanguage::Japanese, "bicubic"), "bicubic");
}

}  // namespace
