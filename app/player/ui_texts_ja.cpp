// The engine's texts for the player in Japanese.
#include "app/player/ui_texts.h"

namespace {

// The marks must stay the two ASCII characters side by side; full-width braces would be shown as
// they are. Scanning byte by byte is sound because the bytes of a multi-byte UTF-8 character are
// all 0x80 or above and cannot look like a brace. The sentences are built around the argument
// order: AskReplace names the slot first and puts the time in brackets after it. SlotName given
// "3" reads "スロット 3". Japanese needs no space where a text is broken over lines, so "こう" and
// "なります" join into one phrase, while the breaks after "vomarin" and ".ini" keep theirs inside the
// quotes.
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
    {UiText::BoxCaption, "Vomarin プレイヤー"},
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
    {UiText::SettingTextSpeed, "文字の速さ"},
    {UiText::SettingTextInstant, "瞬間表示"},
    {UiText::SettingSkipAfterChoices, "選択肢の後もスキップを続ける"},
    {UiText::SettingVolume, "全体の音量"},
    {UiText::SettingMute, "消音"},
    {UiText::NoticeSettingChanged, "設定を変更しました: {}"},
    {UiText::StartFailureCaption, "Vomarin: ゲームを起動できません"},
    {UiText::StartNoGameCause,
     "ゲームが指定されておらず、プログラムの横にもゲームがありません（{} がありません）。"},
    {UiText::StartNoGameFix,
     "ゲームのフォルダか .ini ファイルを指定して起動してください（vomarin "
     "/path/to/the/game）。vomarin --add フォルダ でゲームを追加でき、vomarin --list "
     "で以前遊んだゲームを一覧できます。"},
    {UiText::StartNoIniCause,
     "フォルダ {} に .ini ファイルがありません。ゲームのフォルダではありません。"},
    {UiText::StartNoIniFix,
     "ディスクからゲームのファイルをコピーしたフォルダを選んでください。そこにゲームの .ini "
     "ファイルとアーカイブがあります。"},
    {UiText::StartSeveralInisCause,
     "フォルダ {} に .ini ファイルが複数あり（{}）、どのゲームを起動するか決められません。"},
    {UiText::StartSeveralInisFix,
     "起動するゲームの .ini ファイルを指定してください（vomarin フォルダ/名前.ini）。"},
    {UiText::StartIniUnreadableCause, "ゲームの .ini ファイル {} がないか、空か、読み込めません。"},
    {UiText::StartIniUnreadableFix,
     ".ini ファイルをディスクからもう一度コピーし、読み取りの権限があるか確かめてください。"},
    {UiText::StartNoArchiveNamedCause, "{} の1行目にスクリプトアーカイブの名前がありません。"},
    {UiText::StartNoArchiveNamedFix,
     ".ini の1行目には {} にあるスクリプトアーカイブのファイル名が必要です。.ini "
     "をディスクからもう一度コピーしてください。"},
    {UiText::StartArchiveMissingCause,
     "スクリプトアーカイブ {} がゲームフォルダ {} にないか、読み込めません。"},
    {UiText::StartArchiveMissingFix,
     "{} をディスクからゲームフォルダにコピーし、読み取りの権限があるか確かめてください。"},
    {UiText::StartArchiveDamagedCause,
     "スクリプトアーカイブ {}（ゲームフォルダ "
     "{}）は壊れているか、スクリプトアーカイブではありません。最初のスクリプトを読み込めません。"},
    {UiText::StartArchiveDamagedFix,
     "{} "
     "をディスクからもう一度コピーしてください。途中で切れたコピーや、同じ名前の別のファイルでこう"
     "なります。"},
    {UiText::StartScriptTooLargeCause,
     "{} の最初のスクリプトがゲームのメモリ上限に収まりません（{}）。"},
    {UiText::StartScriptTooLargeFix, "--memory-limit を大きくするか、指定せずに起動してください。"},
    {UiText::SnapshotCannotRestore, "スナップショット {} を復元できません: {}。"},
    {UiText::SnapProblemNotOurs, "このエンジンのスナップショットではありません"},
    {UiText::SnapProblemFormat, "このエンジンでは読めない形式のスナップショットです"},
    {UiText::SnapProblemDamaged, "スナップショットが壊れています"},
    {UiText::SnapProblemOtherGame, "別のゲーム（{}）のスナップショットです"},
    {UiText::SnapProblemTooLarge, "スナップショットがゲームのメモリ上限を超えています"},
    {UiText::SnapProblemUnreadable, "スナップショット {} を読み込めません"},
    {UiText::SnapProblemGameFile, "スナップショットに必要なゲームファイル {} を開けません"},
    {UiText::SnapProblemNoDisplay, "スナップショットのウインドウか画面を開けません"},
    {UiText::SnapProblemNoData,
     "この実行ではプレイヤーのデータを保存しません（--data-dir でフォルダを指定できます）"},
    {UiText::SnapProblemNoneYet, "{}にはまだスナップショットがありません"},
    {UiText::SnapProblemCannotWrite, "スナップショット {} を書き込めません"},
    {UiText::SnapProblemDataFolder, "データフォルダ {} を作れません"},
    {UiText::BacklogKeys, "上下: スクロール   Esc: ゲームに戻る"},
};

}  // namespace

// This stands outside the unnamed namespace because UiCatalogue calls it from another source file;
// kRows stays inside, so each catalogue can use that name for its own table. The declaration the
// caller relies on is in ui_texts.cpp, not in the shared header, so a new name or signature has to
// be changed in both places. Find walks the span from the front and stops at the first row with
// the key: the order of rows does not affect the result, but a second row with the same key would
// never be shown.
std::span<const UiTextRow> UiCatalogueJapanese() {
    return kRows;
}
