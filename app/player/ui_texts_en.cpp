// The engine's texts for the player in English.
#include "app/player/ui_texts.h"

namespace {

// UiFormat fills the marks strictly from left to right, so their order in a row is an agreement
// with the callers and with the same key's rows in the other languages. SettingAutoDelayValue
// given "1000" and "50" reads "1000 ms + 50 ms a character". Some rows are worded to sit inside
// others: TheQuickSlot starts in lower case and has no full stop, so NoticeSaved given that text
// reads "Snapshot taken into the quick slot". Neighbouring literals join with nothing between
// them, so a text broken over two lines needs its space inside the quotes, as after "snapshot of".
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
    {UiText::BoxCaption, "Vomarin player"},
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
    {UiText::StartFailureCaption, "Vomarin: the game cannot start"},
    {UiText::StartNoGameCause,
     "No game was given, and there is no game beside the program ({} is not there)."},
    {UiText::StartNoGameFix,
     "Start Vomarin with a game's folder or its .ini file (vomarin /path/to/the/game). vomarin "
     "--add FOLDER adds a game; vomarin --list lists the games played before."},
    {UiText::StartNoIniCause, "The folder {} holds no .ini file: it is not a game folder."},
    {UiText::StartNoIniFix,
     "Choose the folder the game's files were copied into from the disc: it holds the game's .ini "
     "file and its archives."},
    {UiText::StartSeveralInisCause,
     "The folder {} holds several .ini files ({}), so it is not clear which game to start."},
    {UiText::StartSeveralInisFix,
     "Start the game with its own .ini file (vomarin FOLDER/NAME.ini)."},
    {UiText::StartIniUnreadableCause,
     "The game's .ini file {} is missing, empty or cannot be read."},
    {UiText::StartIniUnreadableFix,
     "Copy the .ini file from the disc again, and check that you may read it."},
    {UiText::StartNoArchiveNamedCause, "The first line of {} names no script archive."},
    {UiText::StartNoArchiveNamedFix,
     "The .ini's first line must name the game's script archive, a file in {}: copy the .ini from "
     "the disc again."},
    {UiText::StartArchiveMissingCause,
     "The script archive {} is not in the game folder {}, or cannot be read."},
    {UiText::StartArchiveMissingFix,
     "Copy {} from the disc into the game folder, and check that you may read it."},
    {UiText::StartArchiveDamagedCause,
     "The script archive {} in the game folder {} is damaged or is not a script archive: its first "
     "script cannot be read."},
    {UiText::StartArchiveDamagedFix,
     "Copy {} from the disc again: a copy cut short, or another file under its name, gives this."},
    {UiText::StartScriptTooLargeCause,
     "The first script of {} does not fit in the game's memory budget ({})."},
    {UiText::StartScriptTooLargeFix,
     "Start the game with a larger --memory-limit, or without one."},
    {UiText::SnapshotCannotRestore, "The snapshot {} cannot be restored: {}."},
    {UiText::SnapProblemNotOurs, "not a snapshot of this engine"},
    {UiText::SnapProblemFormat, "a snapshot format this engine does not read"},
    {UiText::SnapProblemDamaged, "the snapshot is damaged"},
    {UiText::SnapProblemOtherGame, "a snapshot of another game ({})"},
    {UiText::SnapProblemTooLarge, "the snapshot does not fit in the game's memory budget"},
    {UiText::SnapProblemUnreadable, "the snapshot {} cannot be read"},
    {UiText::SnapProblemGameFile, "the game file {} the snapshot needs cannot be opened"},
    {UiText::SnapProblemNoDisplay, "the window or the display for the snapshot cannot be opened"},
    {UiText::SnapProblemNoData, "this run keeps no player data (--data-dir names a folder for it)"},
    {UiText::SnapProblemNoneYet, "there is no snapshot in {} yet"},
    {UiText::SnapProblemCannotWrite, "the snapshot {} cannot be written"},
    {UiText::SnapProblemDataFolder, "the data folder {} cannot be made"},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed elsewhere. The
// array and the literals its rows point to have static storage: the views Find returns stay valid
// for the whole run, and nobody has to free or copy them. UiCatalogue also hands out this table
// for a language value without a case of its own. UiFormat searches it a second time when another
// language gave no text, which makes it the last table tried; a change of wording here can
// therefore show up under another interface language too.
std::span<const UiTextRow> UiCatalogueEnglish() {
    return kRows;
}
