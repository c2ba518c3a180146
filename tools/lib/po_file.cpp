/*
 * Writes translation entries as gettext PO text and reads them back. On the way out WritePo hands
 * each field to WrapPoField, which cuts the text into portions at newlines, turns them into
 * Written characters and asks LineStarts where to fold, by break class and column width. On the
 * way in ParsePo goes line by line, gathers one entry at a time and decodes strings with Unquote.
 * The header entry is written by WritePo but left out of what ParsePo returns.
 */
#include "tools/lib/po_file.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "platform/shared/text_escapes.h"

namespace {

// The escapes of a PO string, as the gettext tools read and write them.
constexpr EscapeLetter kPoLetters[] = {
    {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'"', '"'}, {'\\', '\\'}};
// Used in both directions: Unquote reads with these rules and WrittenForm writes with them, so a
// letter added to the table changes both what is accepted and what is produced.
constexpr EscapeRules kPoEscapes{kPoLetters};

// Appends to `out` instead of replacing it, so callers pass an empty string. After a failure `out`
// may hold the part decoded before the bad character.
bool Unquote(std::string_view s, std::string& out, std::string& error) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // The size test is for a lone quote, which is front and back at once and would otherwise pass
    // for an empty string.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        error = "expected a quoted string";
        return false;
    }
    s = s.substr(1, s.size() - 2);
    EscapeReader escapes(kPoEscapes);
    for (size_t i = 0; i < s.size();) {
        char c = s[i++];
        // The outer quotes are gone by now, so "a" "b" on one line is refused here as well.
        if (c == '"') {
            error = "a quote inside a string must be written \\\"";
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        switch (escapes.Read(s, i, out)) {
            case EscapeStatus::Ok:
                break;
            // "abc\" gets past the quote test above because its last character is a quote; only
            // here does the backslash turn out to have nothing left to escape.
            case EscapeStatus::EndsAfterBackslash:
                error = "a backslash ends the string";
                return false;
            default:
                error = std::string("unknown escape \\") + s[i - 1];
                return false;
        }
    }
    return true;
}

// What the line breaking of the gettext tools (Unicode's line breaking
// algorithm, as libunistring implements it) needs to know of a character.
enum class Break : uint8_t {
    Alphabetic,  // letters, digits and most symbols: no break between two
    Space,       // a break after it, never before it
    Ideograph,   // CJK: a break before and after
    Closing,     // closing punctuation, "!?", ",.": never a break before
    Opening,     // opening punctuation: never a break after
    Quote,       // quotation marks: no break on either side
    After,       // hyphens, tabs, the ideographic space, '/': a break after
    Prefix,      // '$', '+', '\\': no break after
};

bool In(char32_t c, std::initializer_list<char32_t> set) {
    for (char32_t s : set)
        if (c == s) return true;
    return false;
}

// The first matching test wins, and the order counts: the closing and opening sets must come
// before the ideograph ranges, which contain many of them. U+300D lies between U+3003 and U+33FF
// and, taken as an ideograph, could begin a line.
Break BreakClass(char32_t c) {
    if (c < 0x80) {
        if (c == ' ') return Break::Space;
        if (In(c, {'!', '?', ',', '.', ':', ';', ')', ']', '}', '%'})) return Break::Closing;
        if (In(c, {'(', '[', '{'})) return Break::Opening;
        if (In(c, {'"', '\''})) return Break::Quote;
        if (In(c, {'-', '\t', '/', '|'})) return Break::After;
        if (In(c, {'$', '+', '\\'})) return Break::Prefix;
        return Break::Alphabetic;
    }
    if (In(c, {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF09, 0x300D, 0x300F, 0x3011, 0x3015,
               0x3009, 0x300B, 0x3017, 0x3019, 0x301B, 0xFF3D, 0xFF5D, 0xFF60, 0xFF63,
               0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0x30FB, 0x30FC, 0x3005, 0x301C, 0x309B,
               0x309C, 0x309D, 0x309E, 0x30FD, 0x30FE, 0x2026, 0x2025, 0x00BB}))
        return Break::Closing;
    // Small kana never begin a line either.
    if (In(c, {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
               0x3087, 0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
               0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6}) ||
        (c >= 0x31F0 && c <= 0x31FF))
        return Break::Closing;
    if (In(c, {0x300C, 0x300E, 0x3010, 0x3014, 0x3008, 0x300A, 0x3016, 0x3018, 0x301A, 0xFF08,
               0xFF3B, 0xFF5B, 0xFF5F, 0xFF62, 0x00AB}))
        return Break::Opening;
    if (c >= 0x2018 && c <= 0x201F) return Break::Quote;
    if (c == 0x3000) return Break::After;
    // Kana, Hangul syllables and full-width letters count as ideographs too, so a line of them may
    // fold between two neighbours.
    if ((c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3003 && c <= 0x33FF) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
        (c >= 0x20000 && c <= 0x3FFFD))
        return Break::Ideograph;
    return Break::Alphabetic;
}

// Columns on a terminal: East Asian wide and full-width characters take two.
int Columns(char32_t c) {
    // Width and break class are separate questions: U+3002 is Closing for BreakClass but still
    // fills two columns here. Half-width katakana lie outside these ranges and take one.
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

// What `b` forbids comes first, so in "a  b" the only break is after the second space; then what
// `a` forbids; then the breaks after a space or hyphen. Whatever is left parts only next to an
// ideograph: two letters hold together, a letter and a kanji do not.
bool BreakBetween(Break a, Break b) {
    if (b == Break::Space || b == Break::Closing || b == Break::Quote) return false;
    if (a == Break::Opening || a == Break::Quote || a == Break::Prefix) return false;
    if (a == Break::Space || a == Break::After) return true;
    return a == Break::Ideograph || b == Break::Ideograph;
}

// One character of a field as it stands in the file, escapes written out.
struct Written {
    // `bytes` is what goes into the file; `code` serves only to find the break class and the
    // width.
    std::string bytes;
    char32_t code = 0;
    bool escape = false;  // the backslash of an escape: never a break before it
};

// An escape becomes two elements, so that backslash and letter take a column each, as they do in
// the file. The backslash has the class Prefix, which keeps its letter on the same line.
std::vector<Written> WrittenForm(std::string_view s) {
    std::vector<Written> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (char letter = WrittenEscapeLetter(kPoEscapes, char(b))) {
            out.push_back({"\\", '\\', true});
            out.push_back({std::string(1, letter), char32_t(letter), false});
            ++i;
            continue;
        }
        // The lead byte gives the length. A stray continuation byte, or a sequence cut off by the
        // end of the text, is taken as one byte and written unchanged.
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + n > s.size()) n = 1;
        // Only continuation bytes belong to the character: a quote or a
        // backslash after a stray lead byte is still escaped.
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
        // The mask strips the length bits from the lead byte; for n = 3 it is 0x0F. The bytes E3
        // 81 82 give 3, then 0xC1, then 0x3042.
        char32_t code = n == 1 ? b : b & (0x3F >> (n - 1));
        for (size_t k = 1; k < n; ++k) code = (code << 6) | (s[i + k] & 0x3F);
        out.push_back({std::string(s.substr(i, n)), code, false});
        i += n;
    }
    return out;
}

// Where the lines of one portion (a piece of the text ending at its "\n")
// begin, found as libunistring's greedy u8_width_linebreaks finds them: a
// piece between two break opportunities moves to a new line when it would
// cross `width` columns.
std::vector<size_t> LineStarts(const std::vector<Written>& portion, bool endsInNewline, int width,
                               int startColumn) {
    std::vector<size_t> starts;
    // `last` is the latest break opportunity, lastColumn the column reached there and pieceWidth
    // what was added since. A cut is made only once the piece after an opportunity proves too
    // wide. With width 10, "aaa bbb ccc" has opportunities at 4 and 8; at the end 8 + 3 exceeds
    // 10, so the one start is 8.
    std::optional<size_t> last;
    int lastColumn = startColumn, pieceWidth = 0;
    for (size_t i = 0; i < portion.size(); ++i) {
        bool possible = i > 0 && !portion[i].escape &&
                        BreakBetween(BreakClass(portion[i - 1].code), BreakClass(portion[i].code));
        // Never a break just before the "\n" that ends the portion.
        if (endsInNewline && i + 2 == portion.size()) possible = false;
        if (possible) {
            if (last && lastColumn + pieceWidth > width) {
                // The piece that did not fit opens the new line, so its width is counted from
                // column 0 below.
                starts.push_back(*last);
                lastColumn = 0;
            }
            last = i;
            lastColumn += pieceWidth;
            pieceWidth = 0;
        }
        pieceWidth += Columns(portion[i].code);
    }
    // The final piece has no opportunity after it to trigger the test in the loop. A portion
    // without any opportunity is never cut, however wide it is.
    if (last && lastColumn + pieceWidth > width) starts.push_back(*last);
    return starts;
}

// WrapPoField takes two columns off this for the quotes; WritePo uses it whole for the reference
// lines.
constexpr int kPageWidth = 79;

// "#, fuzzy, c-format": the flags, comma-separated.
void ReadFlags(std::string_view text, PoEntry& entry) {
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view flag = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        size_t a = flag.find_first_not_of(" \t\r");
        if (a == std::string_view::npos) continue;
        flag = flag.substr(a, flag.find_last_not_of(" \t\r") - a + 1);
        // Kept apart from the other flags, so WritePo can put it first without writing it twice.
        if (flag == "fuzzy")
            entry.fuzzy = true;
        else
            entry.flags.emplace_back(flag);
    }
}

// "#: entry0.asm:12 entry0.asm:40": the references, separated by white space (a
// carriage return too: a reference written at a line's end could not keep one).
void ReadReferences(std::string_view text, std::vector<std::string>& out) {
    for (;;) {
        size_t a = text.find_first_not_of(" \t\r");
        if (a == std::string_view::npos) return;
        text.remove_prefix(a);
        size_t b = text.find_first_of(" \t\r");
        out.emplace_back(text.substr(0, b));
        if (b == std::string_view::npos) return;
        text.remove_prefix(b);
    }
}

}  // namespace

// Returns the keyword and its quoted string, ending in a newline. A text that fits stays beside
// the keyword; one that folds or has several lines leaves "" there and starts beneath. For msgid,
// a text of "a", a newline and "b" gives three lines: msgid "", then "a\n", then "b".
std::string WrapPoField(std::string_view keyword, std::string_view text) {
    // The width left for a line's text: the page less both quotes.
    constexpr int width = kPageWidth - 2;
    std::string out;
    bool first = true;
    // The body runs once even for an empty text, which must still yield its pair of quotes.
    do {
        size_t nl = text.find('\n');
        size_t n = nl == std::string_view::npos ? text.size() : nl + 1;
        const bool endsInNewline = nl != std::string_view::npos;
        std::vector<Written> portion = WrittenForm(text.substr(0, n));
        text.remove_prefix(n);
        int startColumn = first ? int(keyword.size()) + 1 : 0;
        // The first portion is tried beside the keyword: after msgid and a space it starts in
        // column 6, so 71 columns of text still fit in 77.
        std::vector<size_t> starts = LineStarts(portion, endsInNewline, width, startColumn);
        if (first && !portion.empty() && (!text.empty() || !starts.empty())) {
            out += std::string(keyword) + " \"\"\n";
            first = false;
            // The keyword now has a line to itself, so the folds are found again from column 0;
            // the earlier ones made room for the keyword.
            starts = LineStarts(portion, endsInNewline, width, 0);
        }
        if (first) out += std::string(keyword) + " ";
        first = false;
        out += '"';
        size_t next = 0;
        for (size_t i = 0; i < portion.size(); ++i) {
            if (next < starts.size() && starts[next] == i) {
                out += "\"\n\"";
                ++next;
            }
            out += portion[i].bytes;
        }
        out += "\"\n";
    } while (!text.empty());
    return out;
}

std::string WritePo(const std::vector<PoEntry>& entries, const PoHeader& header) {
    // A language in the header makes this a translation; without one it is a template, with
    // placeholder fields and a fuzzy header.
    const bool po = !header.language.empty();
    std::string fields = "Project-Id-Version: " + header.project +
                         "\n"
                         "Report-Msgid-Bugs-To: \n"
                         "POT-Creation-Date: " +
                         header.creationDate + "\n";
    if (po) {
        fields += "PO-Revision-Date: " + header.creationDate +
                  "\nLast-Translator: " + header.lastTranslator +
                  "\nLanguage-Team: " + header.languageTeam + "\nLanguage: " + header.language +
                  "\n";
    } else {
        fields +=
            "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
            "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
            "Language-Team: LANGUAGE <LL@li.org>\n"
            "Language: \n";
    }
    fields +=
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=UTF-8\n"
        "Content-Transfer-Encoding: 8bit\n"
        "X-Generator: " +
        header.generator + "\n";
    std::string out = "# Texts of " + header.project +
                      ", written by scitext export. Translate the msgstr lines;\n"
                      "# an empty msgstr keeps the original text.\n";
    if (!po) out += "#, fuzzy\n";
    // The empty msgid marks the header entry, and ParsePo drops it by the same sign.
    out += WrapPoField("msgid", "") + WrapPoField("msgstr", fields);
    for (const PoEntry& e : entries) {
        out += "\n";
        for (const std::string& c : e.comments) out += "#. " + c + "\n";
        if (!e.references.empty()) {
            // As msgcat writes them: as many to a line as fit in 79 columns.
            std::string line = "#:";
            for (const std::string& r : e.references) {
                // A size above 2 means the line already holds a reference. Without that test, one
                // too long for the page would leave a bare "#:" line before it. The added 1 is the
                // space.
                if (line.size() > 2 && line.size() + 1 + r.size() > size_t(kPageWidth)) {
                    out += line + "\n";
                    line = "#:";
                }
                line += " " + r;
            }
            out += line + "\n";
        }
        if (e.fuzzy || !e.flags.empty()) {
            std::string line = "#,";
            if (e.fuzzy) line += " fuzzy";
            // A comma goes before each flag except the first one written: "#, fuzzy, c-format", or
            // "#, c-format" when the entry is not fuzzy.
            for (size_t i = 0; i < e.flags.size(); ++i)
                line += std::string(e.fuzzy || i ? "," : "") + " " + e.flags[i];
            out += line + "\n";
        }
        // The context has to precede the msgid, as ParsePo refuses it later in an entry.
        if (!e.context.empty()) out += WrapPoField("msgctxt", e.context);
        out += WrapPoField("msgid", e.id);
        out += WrapPoField("msgstr", e.str);
    }
    return out;
}

std::string WritePo(const std::vector<PoEntry>& entries, const std::string& projectName) {
    PoHeader header;
    header.project = projectName;
    return WritePo(entries, header);
}
// Adds to `entries` without clearing it; on failure the entries finished earlier stay there. Blank
// lines do not end an entry: a comment, msgctxt or msgid after its msgstr does, or the end of the
// text.
bool ParsePo(std::string_view text, std::vector<PoEntry>& entries, std::string& error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    PoEntry current;
    bool any = false;             // the current entry has a keyword
    std::string* last = nullptr;  // the field that continuation lines go to
    bool haveId = false, haveStr = false;
    // Does nothing until a keyword was seen, so comments at the end of a file are no error.
    // Clearing `last` keeps a stray string from slipping into the next entry.
    auto finish = [&]() -> bool {
        if (!any) return true;
        if (!haveId || !haveStr) {
            error = "line " + std::to_string(current.line) + ": an entry needs msgid and msgstr";
            return false;
        }
        if (!(current.id.empty() && current.context.empty())) entries.push_back(current);
        current = PoEntry{};
        any = haveId = haveStr = false;
        last = nullptr;
        return true;
    };
    int lineNo = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        // CRLF files, and stray carriage returns before a line's end: a comment
        // keeps none (its line could not be written back with one).
        while (line.ends_with('\r')) line.remove_suffix(1);
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        std::string where = "line " + std::to_string(lineNo) + ": ";
        if (line[0] == '#') {
            // A comment after a msgstr belongs to the next entry; one between msgid and msgstr
            // stays with the current one.
            if (any && haveStr && !finish()) return false;
            if (line.starts_with("#,")) {
                ReadFlags(line.substr(2), current);
            } else if (line.starts_with("#:")) {
                ReadReferences(line.substr(2), current.references);
            } else if (line.starts_with("#. ")) {
                current.comments.emplace_back(line.substr(3));
            }
            // Comments of other kinds, such as "#~" lines, are not kept, yet they too can set the
            // entry's first line.
            if (!current.line) current.line = lineNo;
            continue;
        }
        if (line[0] == '"') {
            if (!last) {
                error = where + "a string continues no msgctxt, msgid or msgstr";
                return false;
            }
            std::string piece;
            if (!Unquote(line, piece, error)) {
                error = where + error;
                return false;
            }
            *last += piece;
            continue;
        }
        size_t space = line.find_first_of(" \t");
        std::string_view keyword = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
        // When only blanks follow, the search gives npos and min turns that into the size, so
        // `rest` becomes empty and Unquote reports it.
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
        if ((keyword == "msgctxt" || keyword == "msgid") && haveStr && !finish()) return false;
        std::string* field;
        if (keyword == "msgctxt") {
            // Closing a complete entry has reset `any`, so it is true here only when the entry
            // before still lacks its msgstr.
            if (any) {
                error = where + "msgctxt must come first in an entry";
                return false;
            }
            field = &current.context;
        } else if (keyword == "msgid") {
            if (haveId) {
                error = where + "a second msgid in one entry";
                return false;
            }
            field = &current.id;
            haveId = true;
        } else if (keyword == "msgstr") {
            if (!haveId || haveStr) {
                error = where + "msgstr must follow one msgid";
                return false;
            }
            field = &current.str;
            haveStr = true;
        } else {
            // The keyword is compared whole, so msgid_plural and msgstr[0] end up here.
            error = where + "unknown keyword \"" + std::string(keyword) +
                    "\" (plural forms are not used by games)";
            return false;
        }
        if (!current.line) current.line = lineNo;
        any = true;
        std::string value;
        if (!Unquote(rest, value, error)) {
            error = where + error;
            return false;
        }
        *field = std::move(value);
        // Continuation lines add to this field. The pointer leads into `current`, which finish
        // resets in place.
        last = field;
    }
    // The last entry has nothing after it to close it.
    return finish();
}
