// The engine's texts for the player in Simplified Chinese.
#include "app/player/ui_texts.h"

namespace {

// Option names, commands and key names are plain text to this table: nothing ties "Alt+Q" or
// "--memory-limit" to the code that handles them, so a change there must be repeated here by hand.
// What the player types stays untranslated, while the words for a folder or a name are in Chinese.
// A lone mark may move freely, as in StartArchiveDamagedFix, where it follows the verb; rows with
// two marks keep the order of the arguments, as SnapshotCannotRestore does with the name first and
// the reason second.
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
    {UiText::BoxCaption, "Vomarin 播放器"},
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
    {UiText::StartFailureCaption, "Vomarin：游戏无法启动"},
    {UiText::StartNoGameCause, "没有指定游戏，程序旁边也没有游戏（没有 {}）。"},
    {UiText::StartNoGameFix,
     "请用游戏的文件夹或其 .ini 文件启动（vomarin /path/to/the/game）。vomarin --add 文件夹 "
     "可添加游戏，vomarin --list 列出以前玩过的游戏。"},
    {UiText::StartNoIniCause, "文件夹 {} 中没有 .ini 文件：它不是游戏文件夹。"},
    {UiText::StartNoIniFix,
     "请选择从光盘复制了游戏文件的文件夹：其中有游戏的 .ini 文件和档案文件。"},
    {UiText::StartSeveralInisCause, "文件夹 {} 中有多个 .ini 文件（{}），无法确定启动哪个游戏。"},
    {UiText::StartSeveralInisFix, "请指定要启动的游戏的 .ini 文件（vomarin 文件夹/名称.ini）。"},
    {UiText::StartIniUnreadableCause, "游戏的 .ini 文件 {} 不存在、为空或无法读取。"},
    {UiText::StartIniUnreadableFix, "请从光盘重新复制 .ini 文件，并确认有读取权限。"},
    {UiText::StartNoArchiveNamedCause, "{} 的第一行没有写脚本档案的名称。"},
    {UiText::StartNoArchiveNamedFix,
     ".ini 的第一行必须是 {} 中脚本档案的文件名：请从光盘重新复制 .ini。"},
    {UiText::StartArchiveMissingCause, "脚本档案 {} 不在游戏文件夹 {} 中，或无法读取。"},
    {UiText::StartArchiveMissingFix, "请把 {} 从光盘复制到游戏文件夹，并确认有读取权限。"},
    {UiText::StartArchiveDamagedCause,
     "脚本档案 {}（游戏文件夹 {}）已损坏或不是脚本档案：无法读取第一个脚本。"},
    {UiText::StartArchiveDamagedFix,
     "请从光盘重新复制 {}：复制不完整或同名的其他文件都会导致此问题。"},
    {UiText::StartScriptTooLargeCause, "{} 的第一个脚本超出了游戏的内存上限（{}）。"},
    {UiText::StartScriptTooLargeFix, "请用更大的 --memory-limit 启动，或不指定它。"},
    {UiText::SnapshotCannotRestore, "无法恢复快照 {}：{}。"},
};

}  // namespace

// UiFormat's turn to English works key by key, not for the catalogue as a whole: each call
// searches these rows first and goes on to the English table only if that one lookup gives no
// text. The arguments are put in after that choice, so they appear in whatever language the caller
// made them.
std::span<const UiTextRow> UiCatalogueChinese() {
    return kRows;
}
