// The engine's texts for the player in Simplified Chinese.
#include "app/player/ui_texts.h"

namespace {

constexpr UiTextRow kRows[] = {
    {UiText::SlotQuickName, "快速存档位 (Alt+Q, Alt+L)"},
    {UiText::SlotName, "存档位 {}"},
    {UiText::SlotEmpty, "空"},
    {UiText::SlotUnusable, "无法使用: {}"},
    {UiText::SlotMenuKeys, "回车: 回到此处   S: 保存到此处   Esc: 关闭"},
    {UiText::TheQuickSlot, "快速存档位"},
    {UiText::TheSlot, "存档位 {}"},
    {UiText::AskReplace, "要替换{}中的快照 ({}) 吗？"},
    {UiText::AskReplaceUnusable, "{}中的文件不是本游戏可用的快照 ({})。要用本游戏的快照替换它吗？"},
    {UiText::AskRestore, "要回到{}中的快照 ({}) 吗？之后的进度将会丢失。"},
    {UiText::TakeFailed, "未能将快照保存到{}: {}。"},
    {UiText::NoticeQuickSaved, "已快速存档"},
    {UiText::NoticeQuickLoaded, "已快速读档"},
    {UiText::NoticeSaved, "已保存到{}"},
    {UiText::NoticeLoaded, "已回到{}中的快照"},
    {UiText::NoticeScreenshot, "已保存截图: {}"},
    {UiText::NoticeRefused, "无法恢复: {}"},
    {UiText::BoxCaption, "Vomarin"},
    {UiText::SettingSkipFactor, "快进速度"},
    {UiText::SettingAutoDelay, "自动模式等待"},
    {UiText::SettingAutoDelayValue, "{} 毫秒＋每字 {} 毫秒"},
    {UiText::SettingSkipUnseen, "跳过未读文字"},
    {UiText::SettingScaleMode, "缩放方式"},
    {UiText::SettingFilter, "过滤"},
    {UiText::SettingFullScreen, "全屏"},
    {UiText::SettingLanguage, "界面语言"},
    {UiText::SettingOn, "开"},
    {UiText::SettingOff, "关"},
    {UiText::SettingsKeyList, "按键"},
    {UiText::SettingsKeys, "左右：更改　上下：选择　Esc：关闭"},
};

}  // namespace

std::span<const UiTextRow> UiCatalogueChinese() {
    return kRows;
}
