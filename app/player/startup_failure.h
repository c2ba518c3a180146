#pragma once
#include <string>

#include "app/player/ui_texts.h"

// Why a game could not start, as the player is told it: what is wrong (the
// cause) and what they can do about it, in the interface language. The
// original program's own box ("... が見つかりません") stays as it is and comes
// first; these texts come after it (the desktop: a second box, or the game
// library's box; headless runs: standard error).
enum class StartupFailureKind {
    NoGame,          // no GAME given and no .ini beside the program
    NoIniInFolder,   // GAME is a folder without an .ini file
    SeveralInis,     // GAME is a folder with more than one .ini file
    IniUnreadable,   // the .ini is missing, empty or cannot be read
    NoArchiveNamed,  // the .ini's first line names no script archive
    ArchiveMissing,  // the archive it names is not in the game folder, or unreadable
    ArchiveDamaged,  // the archive is there but its entry 0 cannot be read
    ScriptTooLarge,  // entry 0 does not fit in the memory budget (--memory-limit)
};

struct StartupFailure {
    StartupFailureKind kind = StartupFailureKind::NoGame;
    std::string path;     // the .ini, or the folder given as GAME (UTF-8)
    std::string folder;   // the game folder
    std::string archive;  // the script archive the .ini names (may be empty)
    std::string detail;   // SeveralInis: the .ini names; ScriptTooLarge: the budget's line
};

struct StartupFailureTexts {
    std::string cause;     // one sentence: what is wrong, naming the file
    std::string whatToDo;  // one or two sentences: what the player can do
};

// The cause and what to do, in UTF-8.
StartupFailureTexts DescribeStartupFailure(UiLanguage language, const StartupFailure& failure);
// The two as one box text: the cause, an empty line, what to do.
std::string StartupFailureBoxText(UiLanguage language, const StartupFailure& failure);
// Which failure a GAME folder that LocateGame refused is: none, one or several
// .ini files in it (`inis`: how many it found).
StartupFailure FolderFailure(const std::string& folder, int inis, const std::string& names);
