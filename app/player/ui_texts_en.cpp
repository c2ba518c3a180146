// The engine's texts for the player in English.
#include "app/player/ui_texts.h"

namespace {

constexpr UiTextRow kRows[] = {
    {UiText::SlotQuickName, "Quick slot (Alt+Q, Alt+L)"},
    {UiText::SlotName, "Slot {}"},
    {UiText::SlotEmpty, "empty"},
    {UiText::SlotUnusable, "cannot be used: {}"},
    {UiText::SlotMenuKeys, "Enter: go back   S: save here   Esc: close"},
    {UiText::TheQuickSlot, "the quick slot"},
    {UiText::TheSlot, "slot {}"},
    {UiText::AskReplace, "Replace the snapshot in {}, taken {}?"},
    {UiText::AskReplaceUnusable,
     "The file in {} is not a snapshot this game can use ({}). Replace it with a snapshot of "
     "this game?"},
    {UiText::AskRestore,
     "Go back to the snapshot in {}, taken {}? What was played since then is lost."},
    {UiText::TakeFailed, "No snapshot was taken into {}: {}."},
    {UiText::NoticeQuickSaved, "Quick saved"},
    {UiText::NoticeQuickLoaded, "Quick loaded"},
    {UiText::NoticeSaved, "Snapshot taken into {}"},
    {UiText::NoticeLoaded, "Back to the snapshot in {}"},
    {UiText::NoticeScreenshot, "Screenshot written: {}"},
    {UiText::NoticeRefused, "Not restored: {}"},
    {UiText::BoxCaption, "Vomarin"},
    {UiText::SettingSkipFactor, "Fast-forward speed"},
    {UiText::SettingAutoDelay, "Auto mode delay"},
    {UiText::SettingAutoDelayValue, "{} ms + {} ms a character"},
    {UiText::SettingSkipUnseen, "Skip unseen text"},
    {UiText::SettingScaleMode, "Scale mode"},
    {UiText::SettingFilter, "Filter"},
    {UiText::SettingFullScreen, "Full screen"},
    {UiText::SettingLanguage, "Interface language"},
    {UiText::SettingOn, "on"},
    {UiText::SettingOff, "off"},
    {UiText::SettingsKeyList, "Keys"},
    {UiText::SettingsKeys, "Left/Right: change   Up/Down: select   Esc: close"},
};

}  // namespace

std::span<const UiTextRow> UiCatalogueEnglish() {
    return kRows;
}
