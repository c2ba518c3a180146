#pragma once
// gettext PO files as translators' editors read and write them: entries of
// msgctxt, msgid and msgstr (UTF-8), with comments. Only what a translation
// of a game needs: no plural forms.
#include <string>
#include <string_view>
#include <vector>

struct PoEntry {
    std::vector<std::string> comments;  // "#. ..." lines, without the "#. "
    std::string context;                // msgctxt
    std::string id;                     // msgid
    std::string str;                    // msgstr; empty: not translated
    bool fuzzy = false;                 // "#, fuzzy": editors mark guesses so
    int line = 0;                       // where the entry starts in the file
};

// The header entry (msgid "") first, then the entries.
std::string WritePo(const std::vector<PoEntry>& entries, const std::string& projectName);

// The entries (without the header). False with "line N: ..." in `error` for
// a file that is not PO as above.
bool ParsePo(std::string_view text, std::vector<PoEntry>& entries, std::string& error);
