#pragma once
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The texts the engine adds for the player (its own boxes and their buttons,
// the slot menu, notices), in one language for everything: English, Japanese
// or Simplified Chinese. The texts of the original program's boxes are not
// here: they stay the bytes the games expect (vm/engine_texts.h).
//
// One catalogue per language (app/player/ui_texts_en.cpp, _ja.cpp, _zh.cpp),
// each a table of (key, UTF-8 text); a test checks that every key is in every
// catalogue once. "{}" in a text is replaced by the arguments in order.
enum class UiLanguage { English, Japanese, Chinese };

enum class UiText {
    SlotQuickName,          // the quick slot's row in the slot menu
    SlotName,               // "Slot {}"
    SlotEmpty,              // an empty slot
    SlotUnusable,           // "cannot be used: {}"
    SlotMenuKeys,           // the slot menu's key line
    TheQuickSlot,           // in a sentence
    TheSlot,                // "slot {}" in a sentence
    AskReplace,             // "Replace the snapshot in {}, taken {}?"
    AskReplaceUnusable,     // "The file in {} is not a snapshot this game can use ({}). Replace it
                            // ...?"
    AskRestore,             // "Go back to the snapshot in {}, taken {}? ..."
    TakeFailed,             // "No snapshot was taken into {}: {}."
    NoticeQuickSaved,       // a notice: the quick slot was written
    NoticeQuickLoaded,      // a notice: the game went back to the quick slot
    NoticeSaved,            // "Snapshot taken into {}"
    NoticeLoaded,           // "Back to the snapshot in {}"
    NoticeScreenshot,       // "Screenshot written: {}"
    NoticeRefused,          // "Not restored: {}"
    BoxCaption,             // the caption of the engine's own boxes
    SettingSkipFactor,      // the settings panel's rows: fast-forward's factor
    SettingAutoDelay,       // auto mode's delay
    SettingAutoDelayValue,  // "{} ms + {} ms a character"
    SettingSkipUnseen,      // the skip of read text passes unseen text too
    SettingScaleMode,       // how the picture fills the window
    SettingFilter,          // how a scaled picture is drawn
    SettingFullScreen,      // full screen (or a window)
    SettingLanguage,        // the interface language
    SettingOn,              // a setting's "on"
    SettingOff,             // ... "off"
    SettingsKeyList,        // the title above the engine's keys
    SettingsKeys,           // the panel's key line
    SettingTextSpeed,       // the text speed over the script's reveal speed
    SettingTextInstant,     // ... "instant"
    SettingSkipAfterChoices,  // the skip of read text goes on after a choice
    SettingVolume,            // the master volume
    SettingMute,              // mute
    NoticeSettingChanged,     // "Setting changed: {}" (the row as it reads now)
    StartFailureCaption,      // the caption of the box that explains a start-up failure
    StartNoGameCause,         // "no game given, none beside the program ({} the .ini looked for)"
    StartNoGameFix,
    StartNoIniCause,  // "the folder {} holds no .ini"
    StartNoIniFix,
    StartSeveralInisCause,  // "the folder {} holds several .ini files ({})"
    StartSeveralInisFix,
    StartIniUnreadableCause,  // "the .ini {} is missing, empty or unreadable"
    StartIniUnreadableFix,
    StartNoArchiveNamedCause,  // "the first line of {} (the .ini) names no archive"
    StartNoArchiveNamedFix,    // "... a file in {} (the game folder) ..."
    StartArchiveMissingCause,  // "the archive {} is not in the game folder {}"
    StartArchiveMissingFix,    // "copy {} (the archive) ..."
    StartArchiveDamagedCause,  // "the archive {} in {} (the game folder) is damaged"
    StartArchiveDamagedFix,    // "copy {} (the archive) again"
    StartScriptTooLargeCause,  // "the first script of {} (the archive) does not fit ({} the
                               // budget)"
    StartScriptTooLargeFix,
    SnapshotCannotRestore,   // "The snapshot {} cannot be restored: {}."
    SnapProblemNotOurs,      // why a snapshot is unusable: not this engine's file
    SnapProblemFormat,       // ... a format this engine does not read
    SnapProblemDamaged,      // ... damaged
    SnapProblemOtherGame,    // ... another game's ("{}" its name)
    SnapProblemTooLarge,     // ... larger than the memory budget
    SnapProblemUnreadable,   // "cannot read the snapshot {}"
    SnapProblemGameFile,     // "the game file {} the snapshot needs cannot be opened"
    SnapProblemNoDisplay,    // ... no window or display for it
    SnapProblemNoData,       // the run keeps no player data
    SnapProblemNoneYet,      // "there is no snapshot in {} yet" (the slot)
    SnapProblemCannotWrite,  // "the snapshot {} cannot be written"
    SnapProblemDataFolder,   // "the data folder {} cannot be made"
    BacklogKeys,             // the backlog's key line
    LibraryTitle,            // the game library's title line
    LibraryAddFolder,        // the row that opens the folder browser
    LibraryNeverPlayed,      // a game added but never played
    LibraryLastPlayed,       // "last played {}"
    LibraryMissing,          // "not found: {}" (the .ini is gone)
    LibraryKeys,             // the library's key line
    LibraryEmpty,            // no game yet
    LibraryForgotten,        // "Forgotten: {}; its saves stay in {}"
    LibraryAdded,            // "Added: {}"
    LibraryStartFailed,      // "{} did not start."
    BrowserTitle,            // "Add a folder: {}"
    BrowserChooseHere,       // the row that chooses the folder shown
    BrowserUp,               // the ".." row
    BrowserKeys,             // the browser's key line
    BrowserUnreadable,       // "This folder cannot be read: {}"
    LibraryStartUnknownFix,  // what to do when the files look right: start from a terminal
    ChoiceScaleFit,          // the scale mode "fit" (the largest picture the window holds)
    ChoiceScaleInteger,      // "integer" (whole multiples)
    ChoiceScaleStretch,      // "stretch" (the whole window)
    ChoiceFilterNearest,     // the filter "nearest" (sharp pixels)
    ChoiceFilterSmooth,      // "smooth"
    LibraryCannotForget,     // "{} could not be forgotten ({})."
    LibraryCannotAdd,        // "{} could not be added ({})."
    kCount
};

struct UiTextRow {
    UiText key;
    std::string_view text;
};

// The catalogue of a language (its rows in any order).
std::span<const UiTextRow> UiCatalogue(UiLanguage language);

// The language from the environment's locale variables, the first one set of
// LC_ALL, LC_MESSAGES, LANG ("ja_JP.UTF-8" is Japanese, "zh_CN..." Chinese,
// anything else English).
UiLanguage UiLanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);
// "en", "ja", "zh" (as --ui-language and the preference give it); none otherwise.
std::optional<UiLanguage> ParseUiLanguage(std::string_view name);
std::string_view UiLanguageName(UiLanguage language);

// The text in UTF-8, arguments put in; English when a catalogue lacks the key.
std::string UiFormat(UiLanguage language, UiText key, std::initializer_list<std::string> args = {});

// The code page a box in this language is shown in (its buttons follow it):
// 932 Japanese, 936 Chinese, 1252 English.
int UiBoxCodepage(UiLanguage language);
