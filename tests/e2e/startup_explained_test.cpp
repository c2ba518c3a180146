// A failed start-up told in the player's language after the original box:
// headless runs keep that one box and say the cause and what to do on
// standard error; a damaged archive is told as damaged, not as missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/startup_files.h"

namespace {

TEST(StartupExplained, HeadlessRunsSayTheCauseInTheInterfaceLanguageOnStderrOnly) {
    struct Row {
        const char* name;
        const char* language;
        std::string ini;           // the .ini's first line; empty: an empty file
        const char* archiveBytes;  // bad.arc's bytes; null: no such file
        const char* said;          // on stderr
        const char* notSaid;       // never on stderr
    };
    const Row rows[] = {
        {"ja_damaged", "ja", "bad.arc", "\x04\x00\x00\x00",
         "スクリプトアーカイブ bad.arc（ゲームフォルダ ", "にないか"},
        {"ja_missing", "ja", "nothere.arc", nullptr,
         "スクリプトアーカイブ nothere.arc がゲームフォルダ ", "壊れている"},
        {"zh_damaged", "zh", "bad.arc", "\x06\x00\x00\x00", "已损坏或不是脚本档案",
         "不在游戏文件夹"},
        {"zh_empty_ini", "zh", "", nullptr, "不存在、为空或无法读取", "脚本档案"},
        {"ja_no_archive_named", "ja", "\r\nscripts.arc", nullptr,
         "の1行目にスクリプトアーカイブの名前がありません", "壊れている"},
        // In English the engine's own line has said it: no second one.
        {"en_damaged", "en", "bad.arc", "\x04\x00\x00\x00", "has no readable entry 0",
         "is damaged or is not a script archive"},
    };
    for (const Row& r : rows) {
        GameFolder game(std::string("startup_explained_") + r.name);
        WriteStartupFiles(game, r.ini, r.archiveBytes);
        RunResult run = game.Run({"--ui-language", r.language});
        EXPECT_EQ(run.exitCode, 1) << r.name;
        // The event log holds the original box alone.
        auto boxes = run.All("messagebox");
        ASSERT_EQ(boxes.size(), 1u) << r.name;
        EXPECT_EQ(boxes[0].Str("caption"), "起動エラー") << r.name;
        EXPECT_NE(run.stderrText.find(r.said), std::string::npos)
            << r.name << ": " << run.stderrText;
        EXPECT_EQ(run.stderrText.find(r.notSaid), std::string::npos)
            << r.name << ": " << run.stderrText;
    }
}

TEST(StartupExplained, AGameFolderWithoutItsOneIniIsExplainedInTheInterfaceLanguage) {
    struct Row {
        const char* name;
        const char* language;
        std::vector<std::string> inis;  // the .ini files the folder holds
        std::string said;               // on stderr after the English line
    };
    const Row rows[] = {
        {"ja_none", "ja", {}, " に .ini ファイルがありません。ゲームのフォルダではありません。"},
        {"zh_two",
         "zh",
         {"b.ini", "a.ini"},
         " 中有多个 .ini 文件（a.ini, b.ini），无法确定启动哪个游戏。"},
        {"ja_two", "ja", {"x.ini", "y.ini"}, " に .ini ファイルが複数あり（x.ini, y.ini）"},
    };
    for (const Row& r : rows) {
        GameFolder game(std::string("startup_explained_folder_") + r.name);
        for (const std::string& ini : r.inis) game.WriteIni("scripts.arc", ini);
        RunResult run = game.Run({"--ui-language", r.language});
        EXPECT_EQ(run.exitCode, 1) << r.name;
        EXPECT_TRUE(run.All("messagebox").empty()) << r.name;
        EXPECT_NE(run.stderrText.find(game.Dir().string() + r.said), std::string::npos)
            << r.name << ": " << run.stderrText;
    }
}

}  // namespace
