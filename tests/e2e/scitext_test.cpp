// scitext as a translator uses it on the demo: the texts out as PO, back in
// unchanged (the same archive), back in as longer English (the game still
// plays to its ending), and every problem with a translation reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoBuilt = fs::path(VOMARIN_BUILD_DIR) / "demo";
const fs::path kPlaythrough = fs::path(VOMARIN_SOURCE_DIR) / "demo" / "playthrough.txt";

void CopyDemoGame(const GameFolder& game) {
    ASSERT_TRUE(fs::exists(kDemoBuilt / "demo.ini")) << "the demo is not built (target demo)";
    for (const char* f : {"demo.ini", "scripts.arc", "images.arc", "sounds.arc"})
        fs::copy_file(kDemoBuilt / f, game.Path(f), fs::copy_options::overwrite_existing);
    fs::copy(kDemoBuilt / "cd", game.Path("cd"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

int Scitext(const std::string& args, std::string* err = nullptr) {
    std::string e;
    int code = RunCommand(ShellQuote(BuildPath("scitext")) + " " + args, nullptr, &e);
    if (err) *err = e;
    return code;
}

// Every msgstr of the PO filled by `translate(msgid, index)`.
template <typename F>
std::string Translate(const std::string& po, F translate) {
    std::string out;
    std::istringstream in(po);
    std::string id;
    int index = 0;
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("msgid ", 0) == 0) id = line.substr(7, line.size() - 8);
        if (line == "msgstr \"\"" && !header) {
            out += "msgstr \"" + translate(id, index++) + "\"\n";
            continue;
        }
        if (line == "msgstr \"\"") header = false;
        out += line + "\n";
    }
    return out;
}

TEST(Scitext, UnchangedTextsGiveTheSameArchive) {
    GameFolder game("scitext_same");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    const std::string po = game.Path("texts.po").string();
    std::string err;
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(po), &err), 0)
        << err;
    std::string text = ReadAll(po);
    for (const char* expected :
         {"msgid \"星夜小径 - Vomarin 演示\"", "msgid \"要退出游戏吗？\"",
          "msgid \"春天的傍晚，公园里飘着淡淡的花香。\"", "msgid \"去湖边看月亮\"",
          "msgid \"还没有存档。\"", "msgid \"终\"", "charset=UTF-8"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // File and registry names are not texts for a translator.
    for (const char* absent : {"images.arc", "save1.dat", "VomarinDemo", "MusicVolume"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;

    // The same texts as CSV, for a spreadsheet.
    const std::string csv = game.Path("texts.csv").string();
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(csv), &err), 0)
        << err;
    std::string table = ReadAll(csv);
    EXPECT_EQ(table.rfind("context,command,original,translation\r\n", 0), 0u) << table;
    EXPECT_NE(table.find(",\"SetMessageText\",\"要退出游戏吗？\",\"\"\r\n"), std::string::npos)
        << table;

    const fs::path out = game.Path("out");
    ASSERT_EQ(Scitext("import " + ShellQuote(game.Path("demo.ini").string()) + " " +
                          ShellQuote(po) + " " + ShellQuote(out.string()),
                      &err),
              0)
        << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(ReadAll(out / "scripts.arc"), ReadAll(game.Path("scripts.arc")));
    EXPECT_EQ(ReadAll(out / "images.arc"), ReadAll(game.Path("images.arc")));
    EXPECT_TRUE(fs::exists(out / "demo.ini"));
}

TEST(Scitext, LongerEnglishTextsPlayThrough) {
    GameFolder game("scitext_english");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    const std::string po = game.Path("texts.po").string();
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(po)), 0);
    std::string english = Translate(ReadAll(po), [](const std::string& id, int i) {
        if (id == "要退出游戏吗？") return std::string("Do you really want to quit the game now?");
        if (id.rfind("\\x", 0) == 0 || id.find("俵") != std::string::npos) return std::string();
        return "English line " + std::to_string(i) + ", longer than the original";
    });
    std::ofstream(game.Path("english.po"), std::ios::binary) << english;
    GameFolder translated("scitext_english_out");
    std::string err;
    ASSERT_EQ(Scitext("import " + ShellQuote(game.Dir().string()) + " " +
                          ShellQuote(game.Path("english.po").string()) + " " +
                          ShellQuote(translated.Dir().string()),
                      &err),
              0)
        << err;

    // English takes longer to reveal than the original: the playthrough's
    // clicks after the name entry come at twice the spacing, as a slower
    // reader's would. The run stops at the quit box; the time limit only
    // keeps a stuck game from hanging the test.
    std::string input;
    std::istringstream lines(ReadAll(kPlaythrough));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long ms;
        std::string rest;
        if (words >> ms && ms > 2000) {
            std::getline(words, rest);
            line = std::to_string(2000 + (ms - 2000) * 2) + rest;
        }
        input += line + "\n";
    }
    RunResult r = translated.Run(
        {"--texthook", translated.Path("texts.jsonl").string(), "--max-time", "90000"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().Str("text"), "Do you really want to quit the game now?");
    EXPECT_EQ(boxes.back().Num("answer"), 6);
    auto writes = r.All("file_write");
    ASSERT_FALSE(writes.empty()) << "the story did not reach the choice";
    EXPECT_EQ(writes[0].Str("name"), "save1.dat");
    std::string hook = translated.ReadFile("texts.jsonl");
    EXPECT_NE(hook.find(", longer than the original"), std::string::npos) << hook;
    EXPECT_EQ(hook.find("春天的傍晚"), std::string::npos) << "an original text was still shown";
}

TEST(Scitext, ReportsWhatCannotGoIn) {
    GameFolder game("scitext_reports");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    const std::string po = game.Path("texts.po").string();
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(po)), 0);
    const std::string exported = ReadAll(po);
    struct Case {
        const char* name;
        std::string from, to;  // a replacement in the exported PO
        const char* report;
        const char* options = "";
    };
    const std::string wide(120, 'W');
    const Case cases[] = {
        {"unencodable", "msgid \"还没有存档。\"\nmsgstr \"\"",
         "msgid \"还没有存档。\"\nmsgstr \"No save yet 😀\"", "is not in code page 936"},
        {"unknown position", "msgctxt \"entry0:0x", "msgctxt \"entry7:0x",
         "names no text of this game"},
        {"other version", "msgid \"还没有存档。\"", "msgid \"还没有存档\"", "is not this msgid"},
        {"too wide", "msgid \"终\"\nmsgstr \"\"", "msgid \"终\"\nmsgstr \"" + wide + "\"",
         "pixels wide"},
        {"not encodable in the target", "msgid \"终\"\nmsgstr \"\"",
         "msgid \"终\"\nmsgstr \"Fin ü\"", "is not in code page 932", "--target-codepage 932 "},
    };
    for (const Case& c : cases) {
        std::string text = exported;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        std::ofstream(game.Path("case.po"), std::ios::binary | std::ios::trunc) << text;
        const fs::path out = game.Path(std::string("out_") + c.name[0]);
        std::string err;
        EXPECT_EQ(
            Scitext(std::string("import ") + c.options + ShellQuote(game.Dir().string()) + " " +
                        ShellQuote(game.Path("case.po").string()) + " " + ShellQuote(out.string()),
                    &err),
            0)
            << c.name << "\n"
            << err;
        EXPECT_NE(err.find(c.report), std::string::npos) << c.name << "\n" << err;
        EXPECT_NE(err.find("case.po:"), std::string::npos) << c.name << ": no PO line\n" << err;
    }
}

}  // namespace
