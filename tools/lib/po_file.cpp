#include "tools/lib/po_file.h"

#include <algorithm>

namespace {

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// A text of several lines is written one line of the file per line of the
// text, as PO editors do.
std::string Field(const char* keyword, std::string_view s) {
    std::string out = keyword;
    size_t nl = s.find('\n');
    if (nl == std::string_view::npos || nl + 1 == s.size()) return out + " " + Quote(s) + "\n";
    out += " \"\"\n";
    while (!s.empty()) {
        nl = s.find('\n');
        size_t n = nl == std::string_view::npos ? s.size() : nl + 1;
        out += Quote(s.substr(0, n)) + "\n";
        s.remove_prefix(n);
    }
    return out;
}

bool Unquote(std::string_view s, std::string& out, std::string& error) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        error = "expected a quoted string";
        return false;
    }
    s = s.substr(1, s.size() - 2);
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            error = "a quote inside a string must be written \\\"";
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size()) {
            error = "a backslash ends the string";
            return false;
        }
        switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                error = std::string("unknown escape \\") + s[i];
                return false;
        }
    }
    return true;
}

}  // namespace

std::string WritePo(const std::vector<PoEntry>& entries, const std::string& projectName) {
    std::string out = "# Texts of " + projectName +
                      ", written by scitext export. Translate the msgstr lines;\n"
                      "# an empty msgstr keeps the original text. msgctxt is the script position\n"
                      "# (entry:offset of the command:operand) and must stay as it is.\n"
                      "msgid \"\"\n"
                      "msgstr \"\"\n"
                      "\"Project-Id-Version: " +
                      projectName +
                      "\\n\"\n"
                      "\"MIME-Version: 1.0\\n\"\n"
                      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    for (const PoEntry& e : entries) {
        out += "\n";
        for (const std::string& c : e.comments) out += "#. " + c + "\n";
        if (e.fuzzy) out += "#, fuzzy\n";
        out += Field("msgctxt", e.context);
        out += Field("msgid", e.id);
        out += Field("msgstr", e.str);
    }
    return out;
}

bool ParsePo(std::string_view text, std::vector<PoEntry>& entries, std::string& error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    PoEntry current;
    bool any = false;             // the current entry has a keyword
    std::string* last = nullptr;  // the field that continuation lines go to
    bool haveId = false, haveStr = false;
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
            if (any && haveStr && !finish()) return false;
            if (line.starts_with("#, ") && line.find("fuzzy") != std::string_view::npos)
                current.fuzzy = true;
            else if (line.starts_with("#. "))
                current.comments.emplace_back(line.substr(3));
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
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
        if ((keyword == "msgctxt" || keyword == "msgid") && haveStr && !finish()) return false;
        std::string* field;
        if (keyword == "msgctxt") {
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
        last = field;
    }
    return finish();
}
