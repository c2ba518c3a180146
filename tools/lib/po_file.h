#pragma once
// gettext PO files as translators' editors read and write them: entries of
// msgctxt, msgid and msgstr (UTF-8), with comments, references and flags.
// Only what a translation of a game needs: no plural forms. The file is
// written as msgcat writes it (79 columns), so running a PO through the
// gettext tools changes nothing but what they are asked to change.
#include <string>
#include <string_view>
#include <vector>

struct PoEntry {
    std::vector<std::string> comments;    // "#. ..." lines, without the "#. "
    std::vector<std::string> references;  // "#: ..." tokens ("entry0.asm:12")
    std::vector<std::string> flags;       // "#, ..." flags other than fuzzy
    std::string context;                  // msgctxt; empty: none
    bool hasContext = false;              // msgctxt "" is a context too
    std::string id;                       // msgid
    std::string str;                      // msgstr; empty: not translated
    bool fuzzy = false;                   // "#, fuzzy": editors mark guesses so
    int line = 0;                         // where the entry starts in the file
};

// The header entry's fields. An empty language writes a template (.pot): the
// header is marked fuzzy and holds gettext's placeholders, as xgettext writes
// them, so msginit can fill it in.
struct PoHeader {
    std::string project;       // Project-Id-Version
    std::string creationDate;  // POT-Creation-Date, "2024-05-01 12:00+0000"
    std::string language;      // Language ("en", "pt_BR"); empty: a template
    std::string lastTranslator;
    std::string languageTeam;
    std::string generator = "scitext";
};

std::string WritePo(const std::vector<PoEntry>& entries, const PoHeader& header);
// A PO with a minimal header naming `projectName`.
std::string WritePo(const std::vector<PoEntry>& entries, const std::string& projectName);

// One field as msgcat writes it: `keyword "text"` when it fits in 79
// columns on one line and holds no line break before its end, otherwise
// `keyword ""` and then the text broken after each "\n" and, within 79
// columns, where Unicode allows a line break (after spaces, between CJK
// characters but never before closing punctuation).
std::string WrapPoField(std::string_view keyword, std::string_view text);

// The entries (without the header). False with "line N: ..." in `error` for
// a file that is not PO as above. Obsolete entries ("#~") are left out.
bool ParsePo(std::string_view text, std::vector<PoEntry>& entries, std::string& error);
