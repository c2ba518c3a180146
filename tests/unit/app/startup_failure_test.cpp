// Why a game did not start, in the player's language: each failure its own
// cause naming the file, and what to do; a damaged archive is never told as
// a missing game.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/player/startup_failure.h"

namespace {

// Every field is filled whatever the kind, so that any kind can be described and a text that puts
// in a field it should not is still seen. The values are the ones the tests below search for in
// the texts; path begins with folder, so finding "/games/rin/" alone does not tell the two apart.
StartupFailure Failure(StartupFailureKind kind) {
    StartupFailure f;
    f.kind = kind;
    f.path = "/games/rin/rin.ini";
    f.folder = "/games/rin/";
    f.archive = "scripts.arc";
    f.detail = "a.ini, b.ini";
    return f;
}

// Listed by hand: a kind added to the enum is not held to a text of its own until it is added here
// too.
constexpr StartupFailureKind kKinds[] = {
    StartupFailureKind::NoGame,         StartupFailureKind::NoIniInFolder,
    StartupFailureKind::SeveralInis,    StartupFailureKind::IniUnreadable,
    StartupFailureKind::NoArchiveNamed, StartupFailureKind::ArchiveMissing,
    StartupFailureKind::ArchiveDamaged, StartupFailureKind::ScriptTooLarge,
};
constexpr UiLanguage kLanguages[] = {UiLanguage::English, UiLanguage::Japanese,
                                     UiLanguage::Chinese};

TEST(StartupFailure, EachFailureHasItsOwnCauseAndWhatToDoInEveryLanguage) {
    for (UiLanguage l : kLanguages) {
        // The set starts empty for each language, so causes must differ within a language but may
        // agree between two.
        std::set<std::string> causes;
        for (StartupFailureKind k : kKinds) {
            StartupFailureTexts t = DescribeStartupFailure(l, Failure(k));
            EXPECT_FALSE(t.whatToDo.empty()) << UiLanguageName(l) << " " << int(k);
            // insert gives false in second when an equal text is already in the set, so two kinds
            // sharing one cause fail at the later of them.
            EXPECT_TRUE(causes.insert(t.cause).second)
                << UiLanguageName(l) << " " << int(k) << " says what another says: " << t.cause;
            // A "{}" still in the text would be shown to the player as it stands.
            EXPECT_EQ(t.cause.find("{}"), std::string::npos) << t.cause;
            EXPECT_EQ(t.whatToDo.find("{}"), std::string::npos) << t.whatToDo;
        }
    }
}

TEST(StartupFailure, TheCauseNamesTheFileThatFailed) {
    struct Row {
        StartupFailureKind kind;
        const char* named;  // in the cause, in every language
    };
    // Only the cause is searched, not what to do. SeveralInis is found by the list in detail, and
    // ArchiveMissing has two rows because its cause must name both the archive and the folder.
    for (UiLanguage l : kLanguages)
        for (const Row& r : {Row{StartupFailureKind::NoGame, "/games/rin/rin.ini"},
                             Row{StartupFailureKind::IniUnreadable, "/games/rin/rin.ini"},
                             Row{StartupFailureKind::NoIniInFolder, "/games/rin/rin.ini"},
                             Row{StartupFailureKind::SeveralInis, "a.ini, b.ini"},
                             Row{StartupFailureKind::NoArchiveNamed, "/games/rin/rin.ini"},
                             Row{StartupFailureKind::ArchiveMissing, "scripts.arc"},
                             Row{StartupFailureKind::ArchiveMissing, "/games/rin/"},
                             Row{StartupFailureKind::ArchiveDamaged, "scripts.arc"},
                             Row{StartupFailureKind::ScriptTooLarge, "scripts.arc"}})
            EXPECT_NE(DescribeStartupFailure(l, Failure(r.kind)).cause.find(r.named),
                      std::string::npos)
                << UiLanguageName(l) << " " << int(r.kind) << ": "
                << DescribeStartupFailure(l, Failure(r.kind)).cause;
}

TEST(StartupFailure, ADamagedArchiveIsNotToldAsMissing) {
    struct Row {
        UiLanguage language;
        // Searched for in both causes: it must be in the missing one, so a reworded catalogue
        // fails there instead of letting the check on the damaged one pass for nothing.
        const char* missingWords;  // what the missing archive's cause says
    };
    for (const Row& r :
         {Row{UiLanguage::English, "is not in the game folder"},
          Row{UiLanguage::Japanese, "にないか"}, Row{UiLanguage::Chinese, "不在游戏文件夹"}}) {
        const std::string missing =
            DescribeStartupFailure(r.language, Failure(StartupFailureKind::ArchiveMissing)).cause;
        const std::string damaged =
            DescribeStartupFailure(r.language, Failure(StartupFailureKind::ArchiveDamaged)).cause;
        EXPECT_NE(missing.find(r.missingWords), std::string::npos) << missing;
        EXPECT_EQ(damaged.find(r.missingWords), std::string::npos) << damaged;
        // The wordings of all three languages are tried on each cause, so text left in another
        // language is caught as well.
        for (const char* notFound : {"not found", "見つかりません", "找不到", "未找到"})
            EXPECT_EQ(damaged.find(notFound), std::string::npos) << damaged;
    }
}

TEST(StartupFailure, TheEnglishTextsReadAsWritten) {
    // Pins the whole box: the cause, an empty line, then what to do. The archive's name goes in
    // twice and the folder once.
    EXPECT_EQ(
        StartupFailureBoxText(UiLanguage::English, Failure(StartupFailureKind::ArchiveMissing)),
        "The script archive scripts.arc is not in the game folder /games/rin/, or cannot "
        "be read.\n\nCopy scripts.arc from the disc into the game folder, and check that "
        "you may read it.");
    EXPECT_EQ(
        DescribeStartupFailure(UiLanguage::Japanese, Failure(StartupFailureKind::IniUnreadable))
            .cause,
        "ゲームの .ini ファイル /games/rin/rin.ini がないか、空か、読み込めません。");
}

TEST(StartupFailure, AFolderThatLocateGameRefusedIsNoneOrSeveral) {
    // The count picks the kind: 0 gives NoIniInFolder, 2 gives SeveralInis. The folder is kept in
    // path just as it was given, which is why the cause of NoIniInFolder is searched for path
    // above.
    StartupFailure none = FolderFailure("/games/x", 0, "");
    EXPECT_EQ(none.kind, StartupFailureKind::NoIniInFolder);
    EXPECT_EQ(none.path, "/games/x");
    StartupFailure two = FolderFailure("/games/y", 2, "a.ini, b.ini");
    EXPECT_EQ(two.kind, StartupFailureKind::SeveralInis);
    // The third argument has to reach the player: the names found are put into the cause.
    EXPECT_NE(DescribeStartupFailure(UiLanguage::Chinese, two).cause.find("a.ini, b.ini"),
              std::string::npos);
}

}  // namespace
