// PO files as translators' editors write them, and what scitext writes.
#include "tools/lib/po_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields of an entry that these cases compare, in an order that suits brace initialisation.
struct Expected {
    std::string context, id, str;
    bool fuzzy;
};

// Puts entries into one string, such as "[a:1|hello|hallo]", so a mismatch prints both lists.
// Comments, references and flags are left out; a test that cares about them compares them itself.
std::string Show(const std::vector<PoEntry>& entries) {
    std::string s;
    for (const PoEntry& e : entries)
        s += "[" + e.context + "|" + e.id + "|" + e.str + (e.fuzzy ? "|fuzzy" : "") + "]";
    return s;
}

TEST(PoFile, ReadsWhatEditorsWrite) {
    struct Case {
        const char* text;
        std::vector<Expected> entries;
    };
    // An empty msgid without a context is the header and yields no entry. In the fourth case the
    // first string is empty as well, but the strings below it continue it, so the id is "one\ntwo"
    // and the entry counts. The third case has a byte order mark and CRLF line ends. In the last
    // one no blank line separates the entries: a msgctxt after a msgstr is enough to begin the
    // next.
    const Case cases[] = {
        {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n", {}},
        {"msgctxt \"a:1\"\nmsgid \"hello\"\nmsgstr \"hallo\"\n",
         {{"a:1", "hello", "hallo", false}}},
        {"\xEF\xBB\xBFmsgid \"x\"\r\nmsgstr \"\"\r\n", {{"", "x", "", false}}},
        {"#, fuzzy\nmsgctxt \"c\"\nmsgid \"\"\n\"one\\n\"\n\"two\"\nmsgstr \"eins\\nzwei\"\n",
         {{"c", "one\ntwo", "eins\nzwei", true}}},
        {"msgctxt \"q\"\nmsgid \"say \\\"hi\\\" \\\\ \\t\"\nmsgstr \"\"\n",
         {{"q", "say \"hi\" \\ \t", "", false}}},
        {"# translator's note\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\n#. ShowText\n"
         "msgctxt \"2\"\nmsgid \"c\"\nmsgstr \"d\"\n",
         {{"1", "a", "b", false}, {"2", "c", "d", false}}},
        {"msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgctxt \"2\"\nmsgid \"c\"\nmsgstr \"\"\n",
         {{"1", "a", "b", false}, {"2", "c", "", false}}},
    };
    for (const Case& c : cases) {
        std::vector<PoEntry> got;
        std::string error;
        ASSERT_TRUE(ParsePo(c.text, got, error)) << c.text << "\n" << error;
        std::vector<PoEntry> want;
        for (const Expected& e : c.entries) {
            PoEntry p;
            p.context = e.context;
            p.id = e.id;
            p.str = e.str;
            p.fuzzy = e.fuzzy;
            want.push_back(p);
        }
        EXPECT_EQ(Show(got), Show(want)) << c.text;
    }
}

TEST(PoFile, RefusesWhatIsNotPo) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"msgid \"a\"\n", "line 1: an entry needs msgid and msgstr"},
             {"msgstr \"a\"\n", "line 1: msgstr must follow one msgid"},
             {"msgid \"a\"\nmsgid \"b\"\n", "line 2: a second msgid"},
             {"msgid \"a\nmsgstr \"\"\n", "line 1: expected a quoted string"},
             {"msgid \"a\\q\"\nmsgstr \"\"\n", "line 1: unknown escape \\q"},
             {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"\"\n", "line 2: unknown keyword"},
             {"\"stray\"\n", "line 1: a string continues no msgctxt"},
             {"msgid \"a\"\nmsgctxt \"c\"\nmsgstr \"\"\n", "line 2: msgctxt must come first"},
             {"PK\x03\x04 not a text file\n", "line 1: unknown keyword"},
         }) {
        std::vector<PoEntry> got;
        std::string error;
        EXPECT_FALSE(ParsePo(c.text, got, error)) << c.text;
        // A substring is enough, so the parser may put more around the message.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\ngave: " << error;
    }
}

// Carriage returns before a line's end belong to no comment, so a comment
// written back reads the same.
TEST(PoFile, ACommentBeforeStrayCarriageReturnsReadsBackTheSame) {
    std::vector<PoEntry> got, back;
    std::string error;
    // Three carriage returns stand before the line feed, and more than one after the msgid as
    // well; dropping just the one of a CRLF would leave "note\r\r".
    ASSERT_TRUE(ParsePo("#. note\r\r\r\nmsgid \"a\"\r\r\nmsgstr \"\"\n", got, error)) << error;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].comments, std::vector<std::string>{"note"});
    ASSERT_TRUE(ParsePo(WritePo(got, "game"), back, error)) << error;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].comments, got[0].comments);
}

TEST(PoFile, WrittenFilesReadBack) {
    // Between them the entries hold what the writer has to treat specially: a text of two lines,
    // quotes, a backslash, a tab, a final carriage return, a fuzzy mark and untranslated entries
    // with an empty str.
    std::vector<PoEntry> entries(3);
    entries[0].context = "entry0:0x0010:3";
    entries[0].id = "第一行\n第二行";
    entries[0].comments = {"ShowText"};
    entries[1].context = "entry0:0x0030:2";
    entries[1].id = "\"quoted\" \\ and\ttab\r";
    entries[1].str = "translated\n";
    entries[1].fuzzy = true;
    entries[2].context = "entry2:0x0000:1";
    entries[2].id = "last";
    std::string text = WritePo(entries, "game");
    EXPECT_NE(text.find("charset=UTF-8"), std::string::npos);
    // A text with a line break inside starts with an empty string and then gets one quoted string
    // for each of its lines, the \n staying at the end of the line it closes.
    EXPECT_NE(text.find("msgid \"\"\n\"第一行\\n\"\n\"第二行\"\n"), std::string::npos) << text;
    std::vector<PoEntry> back;
    std::string error;
    ASSERT_TRUE(ParsePo(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(Show(back), Show(entries)) << text;
    // The header that WritePo adds is not counted as an entry when read back.
    ASSERT_EQ(back.size(), 3u);
    // Show leaves comments out, so they need a check of their own.
    EXPECT_EQ(back[0].comments, entries[0].comments);
}

// A byte that would begin a UTF-8 sequence, followed by a quote or a
// backslash, leaves them escaped (found by the PO fuzzer).
TEST(PoFile, AStrayLeadByteBeforeAQuoteStaysReadable) {
    // A writer that trusted the lead byte's length would copy the next bytes unescaped: 0xE3
    // announces two more bytes, which here are a quote and a backslash. 0xF0 at the very end would
    // swallow the closing quote, and 0xF5 begins no valid sequence at all.
    for (const std::string& id : {std::string("a\xF5 \"q\""), std::string("\xE3\"\\"),
                                  std::string("\xC3\\n"), std::string("end\xF0")}) {
        std::vector<PoEntry> entries(1), back;
        entries[0].id = id;
        std::string error;
        ASSERT_TRUE(ParsePo(WritePo(entries, "game"), back, error)) << error;
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].id, id);
    }
}

// Carriage returns inside a reference or flag line separate as white space
// does, so what is read writes back the same however the line is wrapped
// (found by the PO fuzzer).
TEST(PoFile, CarriageReturnsSeparateReferencesAndFlags) {
    std::vector<PoEntry> got;
    std::string error;
    ASSERT_TRUE(ParsePo(
        "#: a.asm:1\r\r b.asm:2\r\n#, c-format\r, wrap\r\nmsgid \"x\"\nmsgstr \"\"\n", got, error))
        << error;
    ASSERT_EQ(got.size(), 1u);
    // Two carriage returns and a space make one gap, so no empty or "\r"-tailed reference appears.
    EXPECT_EQ(got[0].references, (std::vector<std::string>{"a.asm:1", "b.asm:2"}));
    // The carriage return before the comma must not stay on "c-format", or the flag would no
    // longer equal the one written.
    EXPECT_EQ(got[0].flags, (std::vector<std::string>{"c-format", "wrap"}));
}

// References and flags as gettext writes them read back as they were written.
TEST(PoFile, ReadsReferencesAndFlags) {
    std::vector<PoEntry> got, back;
    std::string error;
    ASSERT_TRUE(
        ParsePo("#: entry0.asm:12  entry1.asm:3\n#:\tentry2.asm:40\n"
                "#, fuzzy, vomarin-references ,c-format\nmsgid \"a\"\nmsgstr \"b\"\n"
                "#~ msgid \"old\"\n#~ msgstr \"alt\"\n",
                got, error))
        << error;
    // The "#~" lines are an obsolete entry; they are accepted but give no entry.
    ASSERT_EQ(got.size(), 1u);
    // References from several "#:" lines gather in one list in file order, and double spaces and
    // tabs separate like a single space.
    EXPECT_EQ(got[0].references,
              (std::vector<std::string>{"entry0.asm:12", "entry1.asm:3", "entry2.asm:40"}));
    // "fuzzy" is taken out of the flags and kept as the entry's own field; the others keep their
    // order.
    EXPECT_EQ(got[0].flags, (std::vector<std::string>{"vomarin-references", "c-format"}));
    EXPECT_TRUE(got[0].fuzzy);
    std::string text = WritePo(got, "game");
    // The writer joins the references with single spaces and puts fuzzy first, so the text is
    // tidied while the lists stay equal.
    EXPECT_NE(text.find("#: entry0.asm:12 entry1.asm:3 entry2.asm:40\n"
                        "#, fuzzy, vomarin-references, c-format\n"),
              std::string::npos)
        << text;
    ASSERT_TRUE(ParsePo(text, back, error)) << error;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].references, got[0].references);
    EXPECT_EQ(back[0].flags, got[0].flags);
}

}  // namespace
