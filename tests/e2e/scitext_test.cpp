// scitext as a translator uses it on the demo: the texts out as PO, back in
// unchanged (the same archive), back in as longer English (the game still
// plays to its ending), and every problem with a translation reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/e2e.h"
#include "tests/support/png_read.h"
#include "tools/lib/po_file.h"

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
    // The code page chosen and the summary, nothing else.
    EXPECT_NE(err.find("scitext: code page 936 (Chinese, GBK) chosen from the"), std::string::npos)
        << err;
    EXPECT_NE(err.find("scitext: 0 translated, 42 kept original (empty), 0 fuzzy (kept original), "
                       "0 refused, 0 too wide; the game was written to"),
              std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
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
        int exitCode = 0;
        const char* summary = "1 refused";
    };
    const std::string wide(120, 'W');
    const std::string volumes = "msgid \"音乐音量 #G10    音效音量 #G11\"\nmsgstr \"\"";
    const std::string sitting = "msgid \"#S00 坐在长椅上，等一个人。\"\nmsgstr \"\"";
    auto volumesTo = [&](const std::string& str) {
        return "msgid \"音乐音量 #G10    音效音量 #G11\"\nmsgstr \"" + str + "\"";
    };
    const Case cases[] = {
        {"unencodable", "msgid \"还没有存档。\"\nmsgstr \"\"",
         "msgid \"还没有存档。\"\nmsgstr \"No save yet 😀\"", "is not in code page 936"},
        {"unknown context", "msgid \"还没有存档。\"", "msgctxt \"entry7\"\nmsgid \"还没有存档。\"",
         "names no text of this game"},
        {"other version", "msgid \"还没有存档。\"", "msgid \"还没有存档\"",
         "names no text of this game"},
        {"too wide", "msgid \"终\"\nmsgstr \"\"", "msgid \"终\"\nmsgstr \"" + wide + "\"",
         "pixels wide", "", 0,
         "1 translated, 41 kept original (empty), 0 fuzzy (kept original), "
         "0 refused, 1 too wide"},
        {"not encodable in the target", "msgid \"终\"\nmsgstr \"\"",
         "msgid \"终\"\nmsgstr \"Fin ü\"", "is not in code page 932", "--target-codepage 932 "},
        // Variable references must be those of the msgid, as a multiset.
        {"a reference dropped", volumes, volumesTo("Music #G10   Sound"),
         "the variable references differ (msgid: #G10 #G11; msgstr: #G10)"},
        {"a reference's digit dropped", volumes, volumesTo("Music #G10   Sound #G1"),
         "(msgid: #G10 #G11; msgstr: #G1 #G10)"},
        {"a reference renumbered", volumes, volumesTo("Music #G10   Sound #G12"),
         "(msgid: #G10 #G11; msgstr: #G10 #G12)"},
        {"a reference doubled", volumes, volumesTo("Music #G10 #G10  Sound #G11"),
         "(msgid: #G10 #G11; msgstr: #G10 #G10 #G11)"},
        {"a string reference cut short", sitting,
         "msgid \"#S00 坐在长椅上，等一个人。\"\nmsgstr \"#S0 sits on the bench, waiting.\"",
         "(msgid: #S00; msgstr: #S0 )"},
        {"a hash that is no longer doubled", volumes, volumesTo("Music #G10 # Sound #G11"),
         "(msgid: #G10 #G11; msgstr: #  #G10 #G11)"},
        {"a literal hash added", volumes, volumesTo("Music ## #G10 Sound #G11"),
         "(msgid: #G10 #G11; msgstr: ## #G10 #G11)"},
        {"strict refuses to write", volumes, volumesTo("Music #G10   Sound"),
         "--strict: nothing was written", "--strict ", 1},
        // A selector in lower case and references in another order are the same references.
        {"references reordered", volumes, volumesTo("Sound #g11, music #G10"), "1 translated", "",
         0, "0 refused"},
        {"a fuzzy translation", volumes, "#, fuzzy\n" + volumesTo("Music #G10 Sound #G11"),
         "1 fuzzy (kept original)", "", 0, "0 refused"},
    };
    for (const Case& c : cases) {
        std::string text = exported;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, c.from.size(), c.to);
        std::ofstream(game.Path("case.po"), std::ios::binary | std::ios::trunc) << text;
        const fs::path out = game.Path("out_case");
        fs::remove_all(out);
        std::string err;
        EXPECT_EQ(
            Scitext(std::string("import ") + c.options + ShellQuote(game.Dir().string()) + " " +
                        ShellQuote(game.Path("case.po").string()) + " " + ShellQuote(out.string()),
                    &err),
            c.exitCode)
            << c.name << "\n"
            << err;
        EXPECT_NE(err.find(c.report), std::string::npos) << c.name << "\n" << err;
        EXPECT_NE(err.find(c.summary), std::string::npos) << c.name << "\n" << err;
        EXPECT_EQ(fs::exists(out / "scripts.arc"), c.exitCode == 0) << c.name;
        if (std::string(c.summary).find("1 refused") != std::string::npos) {
            // The report names the PO line of the entry.
            std::istringstream lines(text);
            int number = 0, entryLine = 0;
            for (std::string line; std::getline(lines, line);) {
                ++number;
                if (line.empty()) entryLine = number + 1;
                if (text.find(line) == at ||
                    (line.rfind("msgid", 0) == 0 && c.to.find(line) != std::string::npos))
                    break;
            }
            EXPECT_NE(err.find("case.po:" + std::to_string(entryLine) + ":"), std::string::npos)
                << c.name << ": no PO line " << entryLine << "\n"
                << err;
        }
    }
}

// The texts of a PO: msgid to msgstr, and which are fuzzy.
struct PoTexts {
    std::map<std::string, std::string> str;
    std::set<std::string> fuzzy;
};
PoTexts ReadPoTexts(const std::string& file) {
    std::vector<PoEntry> entries;
    std::string error;
    EXPECT_TRUE(ParsePo(ReadAll(file), entries, error)) << file << ": " << error;
    PoTexts texts;
    for (const PoEntry& e : entries) {
        texts.str[e.id] = e.str;
        if (e.fuzzy) texts.fuzzy.insert(e.id);
    }
    return texts;
}

// A game update as translators meet it: code moves, one text changes, one is
// added. GNU msgmerge carries the translation over to the new template; every
// unchanged text keeps its translation, and the game plays with them.
TEST(Scitext, TranslationsSurviveAGameUpdate) {
    GameFolder game("scitext_update");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    const std::string dir = ShellQuote(game.Dir().string());
    std::string err;
    ASSERT_EQ(Scitext("export " + dir + " " + ShellQuote(game.Path("old.pot").string()), &err), 0)
        << err;
    // Every text translated, its variable references kept.
    const std::regex reference("#[GLSgls]..|##");
    std::map<std::string, std::string> english;
    std::string po = Translate(ReadAll(game.Path("old.pot")), [&](const std::string& id, int i) {
        std::string t = "EN" + std::to_string(i);
        for (std::sregex_iterator m(id.begin(), id.end(), reference), end; m != end; ++m)
            t += " " + m->str();
        english[id] = t;
        return t;
    });
    std::ofstream(game.Path("en.po"), std::ios::binary) << po;
    std::string out;
    ASSERT_EQ(RunCommand("msgfmt -c -o " + ShellQuote(game.Path("en.mo").string()) + " " +
                             ShellQuote(game.Path("en.po").string()),
                         &out, &err),
              0)
        << err;

    // The update: three commands more at the start move all the code.
    std::string source = ReadAll(fs::path(VOMARIN_SOURCE_DIR) / "demo" / "main.asm");
    const std::string changedFrom = "今天的天空真好看。", changedTo = "今天的天空真美啊。";
    const std::string added = "新加的一句话。";
    auto edit = [&](const std::string& from, const std::string& to) {
        size_t at = source.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        source.replace(at, from.size(), to);
    };
    edit("        CheckVersion 0\n",
         "        CheckVersion 0\n        Assign g4, 0\n        Assign g4, 1\n        Assign g4, "
         "2\n");
    edit(changedFrom, changedTo);
    edit("        AssignText s2, \"#S00！让你久等了吧？\"\n        AssignText s3, \"\"",
         "        AssignText s2, \"#S00！让你久等了吧？\"\n        AssignText s3, \"" + added +
             "\"");
    if (HasFatalFailure()) return;
    std::ofstream(game.Path("main.asm"), std::ios::binary) << source;
    ASSERT_EQ(RunCommand(ShellQuote(BuildPath("sciasm")) + " " +
                             ShellQuote(game.Path("main.asm").string()) + " -o " +
                             ShellQuote(game.Path("main.bin").string()),
                         &out, &err),
              0)
        << err;
    fs::remove(game.Path("scripts.arc"));
    ASSERT_EQ(RunCommand(ShellQuote(BuildPath("sciarc")) + " create --pack " +
                             ShellQuote(game.Path("scripts.arc").string()) + " " +
                             ShellQuote(game.Path("main.bin").string()),
                         &out, &err),
              0)
        << err;
    ASSERT_EQ(Scitext("export " + dir + " " + ShellQuote(game.Path("new.pot").string()), &err), 0)
        << err;
    ASSERT_EQ(RunCommand("msgmerge --quiet -o " + ShellQuote(game.Path("merged.po").string()) +
                             " " + ShellQuote(game.Path("en.po").string()) + " " +
                             ShellQuote(game.Path("new.pot").string()),
                         &out, &err),
              0)
        << err;

    PoTexts merged = ReadPoTexts(game.Path("merged.po").string());
    ASSERT_EQ(merged.str.size(), english.size() + 1) << ReadAll(game.Path("merged.po"));
    for (const auto& [id, str] : english) {
        if (id == changedFrom) continue;
        EXPECT_EQ(merged.str[id], str) << id;
        EXPECT_FALSE(merged.fuzzy.count(id)) << id << " became fuzzy";
    }
    EXPECT_TRUE(merged.str[changedTo].empty() || merged.fuzzy.count(changedTo));
    EXPECT_TRUE(merged.str[added].empty() || merged.fuzzy.count(added));

    GameFolder translated("scitext_update_out");
    ASSERT_EQ(Scitext("import " + dir + " " + ShellQuote(game.Path("merged.po").string()) + " " +
                          ShellQuote(translated.Dir().string()),
                      &err),
              0)
        << err;
    EXPECT_NE(err.find("scitext: " + std::to_string(english.size() - 1) + " translated, "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(" 0 refused, 0 too wide"), std::string::npos) << err;

    RunResult r = translated.Run(
        {"--texthook", translated.Path("texts.jsonl").string(), "--max-time", "30000"},
        ReadAll(kPlaythrough));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string hook = translated.ReadFile("texts.jsonl");
    auto shown = [&](const std::string& text) {
        return hook.find("\"text\":\"" + text + "\"") != std::string::npos;
    };
    EXPECT_TRUE(shown(english["春天的傍晚，公园里飘着淡淡的花香。"])) << hook;
    EXPECT_TRUE(shown(english["街上的灯笼真漂亮。"])) << hook;
    EXPECT_TRUE(shown(changedTo)) << "the changed text shows its original\n" << hook;
    EXPECT_FALSE(shown(english[changedFrom])) << hook;
    EXPECT_TRUE(shown(added)) << "the new text shows its original\n" << hook;
    for (const auto& [id, str] : english)
        EXPECT_FALSE(shown(id)) << "an unchanged text was shown untranslated: " << id;
}

// The Japanese demo, with no option: the code page is the engine's choice,
// and scitext says so.
TEST(Scitext, TheJapaneseDemoExportsWithNoOption) {
    GameFolder game("scitext_japanese");
    CopyDemo(game, "ja");
    if (HasFatalFailure()) return;
    std::string err;
    const std::string pot = game.Path("ja.pot").string();
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(pot), &err), 0)
        << err;
    EXPECT_NE(err.find("scitext: code page 932 (Japanese, Shift-JIS) chosen from the"),
              std::string::npos)
        << err;
    const std::string text = ReadAll(pot);
    for (const char* expected : {"msgid \"はじめから\"", "msgid \"星夜の小径 - Vomarin デモ\""})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The original game's own face name is not a text to translate.
    EXPECT_EQ(text.find("ゴシック"), std::string::npos) << text;
    ASSERT_EQ(Scitext("export --codepage 932 " + ShellQuote(game.Dir().string()) + " " +
                          ShellQuote(game.Path("given.pot").string()),
                      &err),
              0);
    EXPECT_NE(err.find("scitext: code page 932 (given by --codepage)"), std::string::npos) << err;
    EXPECT_EQ(ReadAll(game.Path("given.pot")), text);
    // A correct PO goes in without a single report.
    ASSERT_EQ(Scitext("import " + ShellQuote(game.Dir().string()) + " " + ShellQuote(pot) + " " +
                          ShellQuote(game.Path("out").string()),
                      &err),
              0);
    EXPECT_NE(err.find(" 0 refused, 0 too wide"), std::string::npos) << err;
    EXPECT_EQ(ReadAll(game.Path("out/scripts.arc")), ReadAll(game.Path("scripts.arc")));
}

// The texts (as the texthook writes them) a run of the game shows.
std::vector<std::string> ShownTexts(const GameFolder& game, const std::string& hookName) {
    std::vector<std::string> texts;
    std::istringstream lines(game.ReadFile(hookName));
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("\"text\":");
        if (at != std::string::npos) texts.push_back(line.substr(at));
    }
    return texts;
}

// --target-codepage converts every text of the archive, the click-wait marks
// and the face names too: the converted game shows the same texts.
TEST(Scitext, TargetCodepageConvertsEveryText) {
    GameFolder game("scitext_convert");
    CopyDemo(game, "ja");
    if (HasFatalFailure()) return;
    std::string err;
    const std::string pot = game.Path("ja.pot").string();
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(pot), &err), 0)
        << err;
    GameFolder converted("scitext_convert_out");
    ASSERT_EQ(Scitext("import --target-codepage 936 " + ShellQuote(game.Dir().string()) + " " +
                          ShellQuote(pot) + " " + ShellQuote(converted.Dir().string()),
                      &err),
              0)
        << err;
    // Every string of the sources read back in code page 936 is the Japanese text.
    std::string out;
    ASSERT_EQ(RunCommand(ShellQuote(BuildPath("sciasm")) + " --codepage 936 -d " +
                             ShellQuote(converted.Path("scripts.arc").string()) + " --project " +
                             ShellQuote(converted.Path("project").string()),
                         &out, &err),
              0)
        << err;
    const std::string source = ReadAll(converted.Path("project") / "entry0.asm");
    for (const char* expected : {"StartCursorClickWait 4, 0, 14, 120, 420, \"▼▽\"",
                                 "AssignText s4, \"はじめから\"", "\"ＭＳ ゴシック\""})
        EXPECT_NE(source.find(expected), std::string::npos) << expected << "\n" << source;
    EXPECT_EQ(source.find("\\x"), std::string::npos) << "a byte that is no GBK character\n"
                                                     << source;

    const std::string input = ReadAll(kPlaythrough);
    RunResult before =
        game.Run({"--texthook", game.Path("hook.jsonl").string(), "--max-time", "14000",
                  "--screenshot-at", "13000:" + game.Path("a.png").string()},
                 input);
    RunResult after =
        converted.Run({"--texthook", converted.Path("hook.jsonl").string(), "--max-time", "14000",
                       "--screenshot-at", "13000:" + converted.Path("a.png").string()},
                      input);
    ASSERT_EQ(before.exitCode, 0) << before.stderrText;
    ASSERT_EQ(after.exitCode, 0) << after.stderrText;
    EXPECT_NE(after.stderrText.find("code page 936"), std::string::npos) << after.stderrText;
    std::vector<std::string> shown = ShownTexts(game, "hook.jsonl");
    EXPECT_GT(shown.size(), 10u);
    EXPECT_EQ(ShownTexts(converted, "hook.jsonl"), shown);
    // The same scene: the picture is the same outside the message box, and
    // in it the lines of the choice menu sit on the same rows. (The glyphs
    // themselves may differ: a Japanese slot's default face SimHei is drawn
    // with a Japanese face, a Chinese slot's with the Chinese one.)
    std::optional<RgbImage> a = ReadPng(game.Path("a.png").string()),
                            b = ReadPng(converted.Path("a.png").string());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    constexpr int kBoxTop = 340;  // the demo's message box: y 340 and below
    int differentOutside = 0;
    for (int y = 0; y < kBoxTop; ++y)
        for (int x = 0; x < a->width; ++x) differentOutside += a->At(x, y) != b->At(x, y) ? 1 : 0;
    EXPECT_EQ(differentOutside, 0);
    auto inkRows = [](const RgbImage& p) {
        std::vector<int> rows;
        for (int y = kBoxTop + 8; y < p.height - 8; ++y) {
            bool ink = false;
            for (int x = 40; x < p.width - 40 && !ink; ++x) {
                auto c = p.At(x, y);
                ink = c[0] > 180 && c[1] > 180;  // the light text on the dark box
            }
            if (ink) rows.push_back(y);
        }
        return rows;
    };
    const std::vector<int> rowsA = inkRows(*a), rowsB = inkRows(*b);
    ASSERT_FALSE(rowsA.empty());
    EXPECT_LE(std::abs(int(rowsA.size()) - int(rowsB.size())), 6);
    EXPECT_LE(std::abs(rowsA.front() - rowsB.front()), 2);
    EXPECT_LE(std::abs(rowsA.back() - rowsB.back()), 2);
}

// A face that lacks a character of a text drawn with it is named, with the
// characters, before the game shows boxes for them.
TEST(Scitext, NamesTheCharactersAFaceCannotDraw) {
    GameFolder game("scitext_glyphs");
    game.AddScripts({R"(
        CreateBitmap 4, 640, 480, 1
        AssignText s14, "DejaVu_Sans"
        SetFontFaceFromString 1, s14
        SetFontAttributes 1, 12, 24, 0, 0, 0, 0
        SetMessagePen 4, 10, 10
        ShowText 4, 1, "A text"
        ShowText 4, 0, "Another text"
        EndAllTasks
)"});
    game.WriteIni("scripts.arc");
    std::string err;
    const std::string pot = game.Path("game.pot").string();
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(pot), &err), 0)
        << err;
    std::string po =
        Translate(ReadAll(pot), [](const std::string&, int) { return std::string("中文 text"); });
    std::ofstream(game.Path("zh.po"), std::ios::binary) << po;
    ASSERT_EQ(Scitext("import " + ShellQuote(game.Dir().string()) + " " +
                          ShellQuote(game.Path("zh.po").string()) + " " +
                          ShellQuote(game.Path("out").string()),
                      &err),
              0)
        << err;
    EXPECT_NE(err.find("the face \"DejaVu Sans\" of font slot 1 has no glyph for \"中\" \"文\""),
              std::string::npos)
        << err;
    // Slot 0 keeps the default face, which has them.
    EXPECT_EQ(err.find("font slot 0"), std::string::npos) << err;
}

// A `text` line of an input file types every character, so a test can give
// the player an English name.
TEST(Scitext, AnEnglishNameCanBeTyped) {
    GameFolder game("scitext_typed_name");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    std::string input = ReadAll(kPlaythrough);
    const std::string typed = "1700 text 小明";
    ASSERT_NE(input.find(typed), std::string::npos);
    input.replace(input.find(typed), typed.size(), "1700 text Alex Lin");
    RunResult r =
        game.Run({"--texthook", game.Path("hook.jsonl").string(), "--max-time", "8000"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string hook = game.ReadFile("hook.jsonl");
    EXPECT_NE(hook.find("\"text\":\"Alex Lin\""), std::string::npos) << hook;
    EXPECT_NE(hook.find("Alex Lin 坐在长椅上，等一个人。"), std::string::npos) << hook;
}

// The playthrough's screenshots as --screenshot-at arguments into `game`.
std::vector<std::string> ShotArgs(const GameFolder& game) {
    std::vector<std::string> args;
    for (const PlaythroughShot& shot : ShotsOf(kPlaythrough)) {
        args.push_back("--screenshot-at");
        args.push_back(shot.ms + ":" + game.Path(shot.file).string());
    }
    return args;
}

// --translation plays the original game as the imported one plays: the same
// event log, the same pictures; so does `translation =` in the .ini.
TEST(Scitext, TranslationAtRunTimeIsTheImportedGame) {
    GameFolder game("scitext_runtime");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    const std::string dir = ShellQuote(game.Dir().string());
    std::string err;
    ASSERT_EQ(Scitext("export --language en " + dir + " " + ShellQuote(game.Path("t.pot").string()),
                      &err),
              0)
        << err;
    const std::regex reference("#[GLSgls]..|##");
    std::string po = Translate(ReadAll(game.Path("t.pot")), [&](const std::string& id, int i) {
        std::string t = "Line " + std::to_string(i) + " in English";
        for (std::sregex_iterator m(id.begin(), id.end(), reference), end; m != end; ++m)
            t += " " + m->str();
        // One entry refused, to be reported once.
        if (id == "还没有存档。") t += " #G01";
        return t;
    });
    std::ofstream(game.Path("en.po"), std::ios::binary) << po;
    GameFolder imported("scitext_runtime_imported");
    ASSERT_EQ(Scitext("import " + dir + " " + ShellQuote(game.Path("en.po").string()) + " " +
                          ShellQuote(imported.Dir().string()),
                      &err),
              0)
        << err;
    const std::string input = ReadAll(kPlaythrough);
    RunResult a = imported.Run(ShotArgs(imported), input);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;

    std::vector<std::string> args = ShotArgs(game);
    args.push_back("--translation");
    args.push_back(game.Path("en.po").string());
    RunResult b = game.Run(args, input);
    ASSERT_EQ(b.exitCode, 0) << b.stderrText;
    auto lines = [](const RunResult& r) {
        std::vector<std::string> out;
        for (const LoggedEvent& e : r.events) {
            std::string line;
            for (const auto& [k, v] : e.text) line += k + "=" + v + " ";
            for (const auto& [k, v] : e.number) line += k + "=" + std::to_string(v) + " ";
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(lines(b), lines(a));
    for (const PlaythroughShot& shot : ShotsOf(kPlaythrough))
        EXPECT_EQ(game.ReadFile(shot.file), imported.ReadFile(shot.file)) << shot.file;
    // The refused entry is said once, as import says it, and the summary.
    const std::string refused = "the variable references differ (msgid: none; msgstr: #G01)";
    EXPECT_NE(b.stderrText.find(refused), std::string::npos) << b.stderrText;
    EXPECT_EQ(b.stderrText.find(refused), b.stderrText.rfind(refused)) << b.stderrText;
    EXPECT_NE(b.stderrText.find("translated, 0 kept original (empty), 0 fuzzy (kept original), "
                                "1 refused"),
              std::string::npos)
        << b.stderrText;

    // The same from the .ini; an unknown key is one line and changes nothing.
    std::string ini = ReadAll(game.Path("demo.ini"));
    std::ofstream(game.Path("demo.ini"), std::ios::binary | std::ios::trunc)
        << ini << "[vomarin]\ntranslation = en.po\ncolour = blue\n";
    for (const PlaythroughShot& shot : ShotsOf(kPlaythrough)) fs::remove(game.Path(shot.file));
    RunResult c = game.Run(ShotArgs(game), input);
    ASSERT_EQ(c.exitCode, 0) << c.stderrText;
    EXPECT_EQ(lines(c), lines(a));
    for (const PlaythroughShot& shot : ShotsOf(kPlaythrough))
        EXPECT_EQ(game.ReadFile(shot.file), imported.ReadFile(shot.file)) << shot.file;
    EXPECT_NE(c.stderrText.find("demo.ini:4: unknown key \"colour\" in [vomarin]"),
              std::string::npos)
        << c.stderrText;
    // The original program reads the first line only: the game is the same game.
    EXPECT_EQ(std::count(c.stderrText.begin(), c.stderrText.end(), '\n'),
              std::count(b.stderrText.begin(), b.stderrText.end(), '\n') + 1)
        << c.stderrText;
}

// The demo in English, as a translator would write it: the messages longer
// than their Chinese lines (the second line of a message, which has the
// panel's last line below it, the longest). A line that would cross the
// panel's edge breaks before the crossing word once the game asks for word wrap.
const std::map<std::string, std::string> kEnglish = {
    {"星夜小径 - Vomarin 演示", "A Path under the Stars - Vomarin demo"},
    {"开始游戏", "New game"},
    {"读取进度", "Load"},
    {"设置", "Settings"},
    {"退出", "Quit"},
    {"星夜小径", "Stars"},
    {"Vomarin 演示游戏", "A Vomarin demo game"},
    {"要退出游戏吗？", "Do you want to quit the game?"},
    {"设  置", "Settings"},
    {"音乐音量 #G10    音效音量 #G11", "Music volume #G10    Sound volume #G11"},
    {"日文字体：#G04 种", "Japanese faces: #G04"},
    {"音乐音量 加大", "Music louder"},
    {"音乐音量 减小", "Music softer"},
    {"音效音量 加大", "Sounds louder"},
    {"音效音量 减小", "Sounds softer"},
    {"返回标题", "Back to the title"},
    {"还没有存档。", "There is no saved game yet."},
    {"请输入你的名字，按回车确定：", "Type your name, then press Enter:"},
    {"林风", "Lin Feng"},
    {"旁白", "Narrator"},
    {"春天的傍晚，公园里飘着淡淡的花香。", "A spring evening; the park smells of flowers."},
    {"#S00 坐在长椅上，等一个人。",
     "#S00 sits on a bench in the evening light, waiting for someone who has not come yet."},
    {"小雪", "Xiaoxue"},
    {"#S00！让你久等了吧？", "#S00! Have you been waiting long?"},
    {"#S00", "#S00"},
    {"没有，我也刚到。", "No, I only just got here myself."},
    {"今天的天空真好看。", "The sky is so beautiful today."},
    {"我们接下来去哪里呢？",
     "Where shall we go next, now that the sun is going down behind the trees?"},
    {"去哪里？", "Where to?"},
    {"去街上看灯", "To the street, to see the lanterns"},
    {"去湖边看月亮", "To the lake, to see the moon"},
    {"阿哲", "Azhe"},
    {"哟，#S00，小雪！", "Hey, #S00, Xiaoxue!"},
    {"你们也来看灯吗？",
     "Are you two here to see the lanterns as well? They light all of them at seven."},
    {"街上的灯笼真漂亮。", "The lanterns in the street are lovely."},
    {"下次我们三个人一起来吧。",
     "Next time, let the three of us come here together and stay until they put the lights out."},
    {"湖面上有两个月亮呢。", "There are two moons on the lake."},
    {"一个在天上，一个在水里。",
     "One of them up in the sky, and the other one down there in the still water."},
    {"……嗯，真安静。", "...Yes. It is so quiet."},
    {"那天晚上的风，#S00 一直记得。", "#S00 always remembered the wind of that night."},
    {"终", "End"},
    {"感谢游玩 Vomarin 演示", "Thank you for playing"},
};

// The playthrough at a slower reader's pace: the clicks after the name entry
// come at three times the spacing (the longest English messages take 5.5 s
// to reveal). A scene at `ms` of the original comes at the returned time.
long SlowerTime(long ms) {
    return ms > 2000 ? 2000 + (ms - 2000) * 3 : ms;
}
std::string SlowerPlaythrough() {
    std::string input;
    std::istringstream lines(ReadAll(kPlaythrough));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long ms;
        std::string rest;
        if (words >> ms) {
            std::getline(words, rest);
            line = std::to_string(SlowerTime(ms)) + rest;
        }
        input += line + "\n";
    }
    return input;
}

// The picture's pixels in a rectangle, as RGB rows.
std::string Region(const fs::path& png, int x0, int y0, int x1, int y1) {
    std::optional<RgbImage> image = ReadPng(png.string());
    EXPECT_TRUE(image) << png;
    if (!image) return {};
    std::string out;
    for (int y = y0; y < y1 && y < image->height; ++y)
        for (int x = x0; x < x1 && x < image->width; ++x)
            for (uint8_t c : image->At(x, y)) out += char(c);
    return out;
}

TEST(Scitext, LongEnglishWrapsInsideThePanel) {
    GameFolder game("scitext_wrap");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    const std::string dir = ShellQuote(game.Dir().string());
    std::string err;
    ASSERT_EQ(Scitext("export --language en " + dir + " " + ShellQuote(game.Path("t.pot").string()),
                      &err),
              0)
        << err;
    std::set<std::string> missing;
    std::string po = Translate(ReadAll(game.Path("t.pot")), [&](const std::string& id, int) {
        auto it = kEnglish.find(id);
        if (it == kEnglish.end()) missing.insert(id);
        return it == kEnglish.end() ? std::string() : it->second;
    });
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    std::ofstream(game.Path("en.po"), std::ios::binary) << po;
    GameFolder english("scitext_wrap_english");
    ASSERT_EQ(Scitext("import " + dir + " " + ShellQuote(game.Path("en.po").string()) + " " +
                          ShellQuote(english.Dir().string()),
                      &err),
              0)
        << err;
    // Too wide for the panel without wrapping: the game asks for it.
    EXPECT_NE(err.find("pixels wide"), std::string::npos) << err;
    EXPECT_NE(err.find("demo.ini asks for text-wrap = word"), std::string::npos) << err;
    EXPECT_NE(english.ReadFile("demo.ini").find("[vomarin]\r\ntext-wrap = word\r\n"),
              std::string::npos)
        << english.ReadFile("demo.ini");

    // Scenes after each message is revealed, just before the click.
    const std::vector<long> scenes = {4400, 6900, 9400, 11900, 16400, 18900, 21400};
    auto shots = [&](const GameFolder& g, bool slower, const std::string& tag) {
        std::vector<std::string> args = {"--max-time", "90000"};
        for (long ms : scenes) {
            args.push_back("--screenshot-at");
            args.push_back(std::to_string(slower ? SlowerTime(ms) : ms) + ":" +
                           g.Path(tag + std::to_string(ms) + ".png").string());
        }
        return args;
    };
    RunResult original = game.Run(shots(game, false, "zh"), ReadAll(kPlaythrough));
    ASSERT_EQ(original.exitCode, 0) << original.stderrText;
    RunResult wrapped = english.Run(shots(english, true, "en"), SlowerPlaythrough());
    ASSERT_EQ(wrapped.exitCode, 0) << wrapped.stderrText;
    ASSERT_FALSE(wrapped.All("messagebox").empty()) << "the English game did not reach its end";
    std::vector<std::string> off = shots(english, true, "off");
    off.push_back("--text-wrap");
    off.push_back("off");
    RunResult unwrapped = english.Run(off, SlowerPlaythrough());
    ASSERT_EQ(unwrapped.exitCode, 0) << unwrapped.stderrText;

    // The panel's right margin (from the x where the lines begin, 44, less than
    // the 20 of the panel's border) holds no text in any scene: it looks as in
    // the original game. Without wrapping, the text runs across it.
    int crossed = 0;
    for (long ms : scenes) {
        const fs::path zh = game.Path("zh" + std::to_string(ms) + ".png");
        const fs::path en = english.Path("en" + std::to_string(ms) + ".png");
        EXPECT_EQ(Region(en, 597, 340, 640, 470), Region(zh, 597, 340, 640, 470))
            << "a line crosses the panel's edge at " << ms << " ms";
        crossed += Region(english.Path("off" + std::to_string(ms) + ".png"), 597, 340, 640, 470) !=
                   Region(zh, 597, 340, 640, 470);
    }
    EXPECT_GE(crossed, 3) << "the English lines do not need wrapping";
}

// Every text is measured where it is drawn: a message line from its pen, a
// choice from its own x in the menu's bitmap, the input box's default from the
// box's x, texts put into string variables where the subroutine they are
// passed to draws them; a \n breaks no line.
TEST(Scitext, MeasuresEveryTextWhereItIsDrawn) {
    GameFolder game("scitext_measure");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    const std::string pot = game.Path("t.pot").string();
    ASSERT_EQ(Scitext("export " + ShellQuote(game.Dir().string()) + " " + ShellQuote(pot)), 0);
    struct Case {
        const char* id;
        const char* where;  // how it is drawn, for the failure message
        int fits;           // pixels from where it is drawn to the bitmap's edge
    };
    const Case cases[] = {
        {"春天的傍晚，公园里飘着淡淡的花香。", "a message line, in the say subroutine", 640 - 44},
        {"#S00", "a speaker's name, in the say subroutine", 640 - 44},
        {"音乐音量 加大", "a settings choice at x 200", 640 - 200},
        {"去湖边看月亮", "a story choice at x 80", 640 - 80},
        {"林风", "the input box's default at x 44", 640 - 44},
        {"设  置", "a message at its pen (260)", 640 - 260},
    };
    const std::string wide(100, 'W');
    std::string po = Translate(ReadAll(pot), [&](const std::string& id, int) {
        for (const Case& c : cases)
            if (id == c.id) return id == "#S00" ? "#S00 " + wide : wide;
        if (id == "终") return std::string("Two\\nlines");
        return std::string();
    });
    std::ofstream(game.Path("wide.po"), std::ios::binary) << po;
    std::string err;
    ASSERT_EQ(Scitext("import " + ShellQuote(game.Dir().string()) + " " +
                          ShellQuote(game.Path("wide.po").string()) + " " +
                          ShellQuote(game.Path("out").string()),
                      &err),
              0)
        << err;
    // Each report names the entry's PO line.
    std::map<std::string, int> lineOf;
    {
        std::istringstream lines(po);
        int number = 0, start = 0;
        std::string line;
        while (std::getline(lines, line)) {
            ++number;
            if (line.empty()) start = number + 1;
            if (line.rfind("msgid \"", 0) == 0) lineOf[line.substr(7, line.size() - 8)] = start;
        }
    }
    for (const Case& c : cases) {
        const std::string report = "wide.po:" + std::to_string(lineOf[c.id]) + ": entry0:0x";
        size_t at = err.find(report);
        ASSERT_NE(at, std::string::npos) << c.where << "\n" << err;
        const std::string line = err.substr(at, err.find('\n', at) - at);
        EXPECT_NE(line.find("pixels wide; " + std::to_string(c.fits) + " fit from the pen"),
                  std::string::npos)
            << c.where << "\n"
            << line;
    }
    EXPECT_NE(err.find("wide.po:" + std::to_string(lineOf["终"]) + ": entry0:0x"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("breaks no line where the engine draws a text"), std::string::npos) << err;
    EXPECT_NE(err.find("7 translated"), std::string::npos) << err;
    EXPECT_NE(err.find(" 6 too wide"), std::string::npos) << err;
}

// A PO written by scitext's first versions names each text by its script
// position (msgctxt "entry0:0x09EC:2"): it still goes in where the game's
// text there is its msgid.
TEST(Scitext, APoOfTheFirstVersionsStillGoesIn) {
    GameFolder game("scitext_old_po");
    CopyDemoGame(game);
    if (HasFatalFailure()) return;
    std::string listing, err;
    ASSERT_EQ(RunCommand(ShellQuote(BuildPath("sciasm")) + " --codepage 936 -d --offsets " +
                             ShellQuote((kDemoBuilt / "main.bin").string()),
                         &listing, &err),
              0)
        << err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(listing, m,
                                  std::regex("ShowMessageBox \"星夜小径\", \"还没有存档。\" +; "
                                             "(0x[0-9A-F]+)")))
        << listing;
    const std::string po =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "msgctxt \"entry0:" +
        m[1].str() +
        ":2\"\nmsgid \"还没有存档。\"\n"
        "msgstr \"No saved game yet.\"\n\n"
        "msgctxt \"entry0:" +
        m[1].str() +
        ":1\"\nmsgid \"还没有存档。\"\n"
        "msgstr \"Not the caption\"\n";
    std::ofstream(game.Path("old.po"), std::ios::binary) << po;
    ASSERT_EQ(Scitext("import " + ShellQuote(game.Dir().string()) + " " +
                          ShellQuote(game.Path("old.po").string()) + " " +
                          ShellQuote(game.Path("out").string()),
                      &err),
              0)
        << err;
    EXPECT_NE(err.find("scitext: 1 translated, 0 kept original (empty), 0 fuzzy (kept original), "
                       "1 refused"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("old.po:8: entry0:0x"), std::string::npos) << err;
    // Played, the message box says it.
    GameFolder out("scitext_old_po_out");
    fs::copy(game.Path("out"), out.Dir(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    RunResult r = out.Run({"--max-time", "3000"}, "box 1\n1000 move 320 292\n1200 lbutton\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = r.All("messagebox");
    ASSERT_FALSE(boxes.empty()) << r.stderrText;
    EXPECT_EQ(boxes[0].Str("text"), "No saved game yet.");
}

}  // namespace
