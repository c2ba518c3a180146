// The PO files scitext writes are the files GNU gettext writes: msgcat reads
// them and writes them back unchanged (its line wrapping, its reference
// lines), and msgfmt -c finds nothing to warn about in a translation's header.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tools/lib/po_file.h"

namespace {

// Runs msgcat over the given text and returns its standard output. A nonzero exit is recorded as a
// failure but does not stop the caller; err must not be null, since the failure message reads it.
std::string Msgcat(const GameFolder& dir, const std::string& po, std::string* err) {
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before msgcat opens it. Binary mode keeps the line ends as they were written.
    std::ofstream(dir.Path("in.po"), std::ios::binary | std::ios::trunc) << po;
    std::string out;
    int code = RunCommand("msgcat " + ShellQuote(dir.Path("in.po").string()), &out, err);
    EXPECT_EQ(code, 0) << *err;
    return out;
}

TEST(PoGettext, MsgcatWritesTheSameFile) {
    GameFolder dir("po_msgcat");
    // 79 characters with the closing space, which keeps the words apart when the text is repeated.
    const std::string words =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor ";
    // An empty str is an untranslated entry. Where id ends in a newline, a filled str must too, or
    // msgfmt -c reports an error.
    struct Case {
        std::string id, str;
        std::vector<std::string> references;
    };
    // On the first line, msgid, a space and two quotes take 8 columns: 71 characters fill 79,
    // while 60 + 1 + 11 = 72 would need 80. A continuation line spends only 2 on quotes, so 76
    // letters and a space fill 79. Ids must differ, as msgcat rejects duplicate definitions.
    const std::vector<Case> cases = {
        {"short", "", {"entry0.asm:12"}},
        {words + words + "end", "ok", {"entry0.asm:1", "entry1.asm:200"}},
        // Exactly at the edge of the first line and of the continuation lines.
        {std::string(71, 'a'), "", {}},
        {std::string(60, 'b') + " " + std::string(10, 'c'), "", {}},
        {std::string(60, 'b') + " " + std::string(11, 'c'), "", {}},
        {std::string(70, 'd') + " " + std::string(76, 'e') + " f", "", {}},
        {"one\ntwo\n", "eins\nzwei\n", {}},
        {"quote \"" + std::string(66, 'q') + "\" and \\ back", "", {}},
        {std::string(80, 'x'), "", {}},
        {"trailing newline only " + std::string(40, 'n') + "\n", "", {}},
        {"春天的傍晚，公园里飘着淡淡的花香。春天的傍晚，公园里飘着淡淡的花香。春天的傍晚。",
         "",
         {}},
        {"「今天的天空真好看。」我们接下来去哪里呢？去街上看灯，还是去湖边看月亮？那天晚上的风，一"
         "直"
         "记得。",
         "",
         {}},
        {"#S00 坐在长椅上，等一个人。#S00 坐在长椅上，等一个人。#S00 坐在长椅上，等一个人。",
         "",
         {}},
        {"きょうはいい天気ですね。ちょっと散歩しましょう。ショッピングモールへ行きませんか？",
         "",
         {}},
        {"Mixed 中文 and English words in one long line of text that has to wrap somewhere.",
         "",
         {}},
        {"refs",
         "",
         {"entry0.asm:100", "entry0.asm:200", "entry0.asm:300", "entry0.asm:400", "entry0.asm:500",
          "entry0.asm:600", "entry12.asm:7000"}},
    };
    std::vector<PoEntry> entries;
    for (const Case& c : cases) {
        PoEntry e;
        e.id = c.id;
        e.str = c.str;
        e.references = c.references;
        e.comments = {"ShowText"};
        entries.push_back(e);
    }
    // Picked by position: this is the long wrapped text, so a case inserted above it would move
    // the context elsewhere.
    entries[1].context = "entry1";
    PoHeader header;
    header.project = "scripts.arc";
    header.creationDate = "2024-05-01 12:00+0000";
    header.language = "en";
    const std::string po = WritePo(entries, header);
    std::string err;
    const std::string back = Msgcat(dir, po, &err);
    // Line by line, so a failure names the first line that differs.
    std::vector<std::string> a, b;
    // The body sets j before the loop's step reads it; "a\n\nb\n" gives "a", "" and "b".
    for (size_t i = 0, j; i < po.size(); i = j + 1)
        a.push_back(po.substr(i, (j = po.find('\n', i)) - i));
    for (size_t i = 0, j; i < back.size(); i = j + 1)
        b.push_back(back.substr(i, (j = back.find('\n', i)) - i));
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ASSERT_EQ(a[i], b[i]) << "line " << i + 1 << "\n" << po << "\n----\n" << back;
    // Catches a file that merely continues past the end of the other, which the loop above cannot
    // see.
    EXPECT_EQ(a.size(), b.size()) << back;
    // Warnings go to stderr and can leave the exit code at 0.
    EXPECT_EQ(err, "");

    std::ofstream(dir.Path("en.po"), std::ios::binary | std::ios::trunc) << po;
    std::string out;
    // Without -o, msgfmt would write messages.mo into the current directory.
    EXPECT_EQ(RunCommand("msgfmt -c -o " + ShellQuote(dir.Path("en.mo").string()) + " " +
                             ShellQuote(dir.Path("en.po").string()),
                         &out, &err),
              0)
        << err;
    EXPECT_EQ(err, "");
}

}  // namespace
