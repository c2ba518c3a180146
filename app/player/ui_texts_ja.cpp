// The engine's texts for the player in Japanese.
#include "app/player/ui_texts.h"

namespace {

constexpr UiTextRow kRows[] = {
    {UiText::SlotQuickName, "クイックスロット (Alt+Q, Alt+L)"},
    {UiText::SlotName, "スロット {}"},
    {UiText::SlotEmpty, "空き"},
    {UiText::SlotUnusable, "使用できません: {}"},
    {UiText::SlotMenuKeys, "Enter: 戻る   S: ここに保存   Esc: 閉じる"},
    {UiText::TheQuickSlot, "クイックスロット"},
    {UiText::TheSlot, "スロット {}"},
    {UiText::AskReplace, "{}のスナップショット ({}) を置き換えますか？"},
    {UiText::AskReplaceUnusable,
     "{}のファイルはこのゲームで使えるスナップショットではありません ({})。このゲームの"
     "スナップショットで置き換えますか？"},
    {UiText::AskRestore, "{}のスナップショット ({}) に戻りますか？ それ以降の進行は失われます。"},
    {UiText::TakeFailed, "{}にスナップショットを保存できませんでした: {}。"},
    {UiText::NoticeQuickSaved, "クイックセーブしました"},
    {UiText::NoticeQuickLoaded, "クイックロードしました"},
    {UiText::NoticeSaved, "{}に保存しました"},
    {UiText::NoticeLoaded, "{}のスナップショットに戻りました"},
    {UiText::NoticeScreenshot, "スクリーンショットを保存しました: {}"},
    {UiText::NoticeRefused, "戻れませんでした: {}"},
    {UiText::BoxCaption, "Vomarin"},
    {UiText::SettingSkipFactor, "早送りの速さ"},
    {UiText::SettingAutoDelay, "オートモードの待ち時間"},
    {UiText::SettingAutoDelayValue, "{} ミリ秒＋1文字 {} ミリ秒"},
    {UiText::SettingSkipUnseen, "未読もスキップ"},
    {UiText::SettingScaleMode, "拡大の仕方"},
    {UiText::SettingFilter, "フィルタ"},
    {UiText::SettingFullScreen, "全画面"},
    {UiText::SettingLanguage, "表示言語"},
    {UiText::SettingOn, "オン"},
    {UiText::SettingOff, "オフ"},
    {UiText::SettingsKeyList, "キー"},
    {UiText::SettingsKeys, "左右：変更　上下：選択　Esc：閉じる"},
};

}  // namespace

std::span<const UiTextRow> UiCatalogueJapanese() {
    return kRows;
}
