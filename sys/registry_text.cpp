/*
 * Turns a tree of settings keys into text that can be edited, and reads such text back into a tree
 * with the same bytes and types. AppendKey walks the tree in its sorted order, passing the escaped
 * path down, and hands the values to AppendValue, which picks the most readable form that loses
 * nothing. The parser goes line by line: a key header selects or creates the current key, and the
 * value lines after it go there through PutValue. It stops at the first bad line, with the tree
 * holding whatever came before.
 */
#include "sys/registry_text.h"

#include <cctype>
#include <cstdio>

#include "platform/win32_ids.h"
#include "sys/registry_tree.h"

namespace {

// AppendEscaped raises these digits to upper case, so an escape reads %8A while hex data reads 8a;
// HexDigit takes both.
constexpr char kHex[] = "0123456789abcdef";

// Printable ASCII stays as it is so the file can be read and edited; everything
// else, the escape character itself and the quote become %XX.
void AppendEscaped(std::string& out, std::string_view bytes) {
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0x82 would be negative without the cast, and the
        // shift below would index outside kHex.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '%' || c == '"') {
            out += '%';
            out += char(std::toupper(kHex[c >> 4]));
            out += char(std::toupper(kHex[c & 15]));
        } else {
            out += ch;
        }
    }
}

// Gives -1 for anything that is no hex digit; the callers check for it before they use the result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses AppendEscaped: "100%25" gives 100%. An escape may stand for any byte, even one that
// needs none. On failure out holds the part decoded so far.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so i + 2 = 2 fails, while "%41"
        // has size 3 and passes.
        if (i + 2 >= text.size()) return false;
        int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

void AppendHexList(std::string& out, const std::vector<uint8_t>& data) {
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) out += ',';
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
}

// Items have one or two digits, so "1,0a" gives the bytes 01 0a. Empty text is an empty value, but
// an empty item, as after the comma of "01,", fails.
bool ParseHexList(std::string_view text, std::vector<uint8_t>& data) {
    data.clear();
    if (text.empty()) return true;
    for (;;) {
        size_t cut = text.find(',');
        std::string_view item = text.substr(0, cut);
        if (item.empty() || item.size() > 2) return false;
        int v = 0;
        for (char c : item) {
            int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + d;
        }
        data.push_back(uint8_t(v));
        if (cut == std::string_view::npos) return true;
        text.remove_prefix(cut + 1);
    }
}

// The limit of eight digits keeps v within 32 bits.
bool ParseHexNumber(std::string_view text, uint32_t& v) {
    if (text.empty() || text.size() > 8) return false;
    v = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0) return false;
        v = v * 16 + uint32_t(d);
    }
    return true;
}

// The sz and dword forms are used only where ParseValueData can rebuild the same bytes: REG_SZ
// with a final zero, REG_DWORD with exactly four bytes. Everything else is listed byte by byte,
// with the type in hex(T) unless it is REG_BINARY.
void AppendValue(std::string& out, const SettingsValue& v) {
    if (v.name.empty()) {
        out += '@';
    } else {
        out += '"';
        AppendEscaped(out, v.name);
        out += '"';
    }
    out += '=';
    const auto& d = v.data;
    if (v.type == win32::REG_SZ && !d.empty() && d.back() == 0) {
        out += "sz:\"";
        // Only the final zero is left out, as the parser puts one back; zeros inside the string
        // are kept as %00.
        AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(d.data()), d.size() - 1));
        out += '"';
    } else if (v.type == win32::REG_DWORD && d.size() == 4) {
        // The low byte comes first: 2a 00 00 00 becomes dword:0000002a.
        uint32_t n =
            uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else if (v.type == win32::REG_BINARY) {
        out += "hex:";
        AppendHexList(out, d);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        AppendHexList(out, d);
    }
    out += '\n';
}

// A key's header is written when it has values or no subkeys: a key that only
// holds subkeys is named by their headers already. Each header therefore
// stands for a header of the file that was read (or a key a script made), so
// the written file never grows past a small multiple of what was read and
// written, however deep the keys.
void AppendKey(std::string& out, const SettingsKey& key, const std::string& path, bool isRoot) {
    // A root with values has an empty path, so its header is [], which the parser takes as the
    // root again.
    if ((!isRoot && key.subkeys.empty()) || !key.values.empty()) {
        out += "\n[" + path + "]\n";
        for (const SettingsValue& v : key.values) AppendValue(out, v);
    }
    for (const SettingsKey& sub : key.subkeys) {
        // path is escaped already, so only the new name is escaped here: B below A gives A\B. The
        // root adds no '\' in front, which the parser would take for an empty name.
        std::string subPath = isRoot ? std::string() : path + '\\';
        AppendEscaped(subPath, sub.name);
        AppendKey(out, sub, subPath, false);
    }
}

// The prefix settles the form, and a body that does not fit it fails without another form being
// tried.
bool ParseValueData(std::string_view text, uint32_t& type, std::vector<uint8_t>& data) {
    if (text.starts_with("sz:\"")) {
        text.remove_prefix(4);
        if (text.empty() || text.back() != '"') return false;
        text.remove_suffix(1);
        // A quote inside the string has to be written %22, so a second closing quote is an error.
        if (text.find('"') != std::string_view::npos) return false;
        std::string bytes;
        if (!Unescape(text, bytes)) return false;
        type = win32::REG_SZ;
        data.assign(bytes.begin(), bytes.end());
        data.push_back(0);
        return true;
    }
    if (text.starts_with("dword:")) {
        uint32_t n;
        if (!ParseHexNumber(text.substr(6), n)) return false;
        type = win32::REG_DWORD;
        data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        return true;
    }
    if (text.starts_with("hex:")) {
        type = win32::REG_BINARY;
        return ParseHexList(text.substr(4), data);
    }
    if (text.starts_with("hex(")) {
        // In hex(2):41,00 the parenthesis is at 5, the one digit between 4 and 5 is the type, and
        // the list starts at close + 2 = 7.
        size_t close = text.find(')');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        if (!ParseHexNumber(text.substr(4, close - 4), type)) return false;
        return ParseHexList(text.substr(close + 2), data);
    }
    return false;
}

}  // namespace

// The parser skips these lines because they start with ';'. An empty tree gives nothing else and
// reads back as empty.
std::string FormatSettingsFile(const SettingsKey& root) {
    std::string out =
        "; Vomarin settings: the registry values of one game, below HKEY_CURRENT_USER.\n"
        "; [Key\\Path] starts a key; @ is its default value, \"name\" a named one.\n"
        "; Values: sz:\"text\" (a string with its terminator), dword:0000002a,\n"
        "; hex:01,02 (binary), hex(T):.. (type T, or a string without terminator).\n"
        "; Bytes outside printable ASCII, '%' and '\"' are written %XX.\n";
    AppendKey(out, root, std::string(), true);
    return out;
}

bool ParseSettingsFile(std::string_view text, SettingsKey& root, std::string& error) {
    root = SettingsKey{};
    // Points into a vector inside root. A new key can move others in memory, so each header sets
    // the pointer anew; value lines change only that key's values and leave it valid.
    SettingsKey* current = nullptr;
    std::vector<std::string_view> parts;
    std::vector<std::string> names;
    int lineNumber = 0;
    auto fail = [&](const char* why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        // Blank lines and comments count too, so the number in an error is the one an editor
        // shows.
        ++lineNumber;
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Also takes off the '\r' of CRLF line ends. Names and strings are closed by ']' or a
        // quote, so blanks at their own end are kept.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;

        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 2) return fail("a key line must end in ']'");
            std::string_view inner = line.substr(1, line.size() - 2);
            // SplitKeyPath accepts one trailing '\', so a header that ends in one must be refused
            // first.
            if (!inner.empty() && inner.back() == '\\') return fail("empty key name");
            // Names are still escaped here; their length is judged once unescaped.
            if (!SplitKeyPath(inner, parts, std::string_view::npos)) {
                // On a path that goes too deep SplitKeyPath stops with 512 parts collected, which
                // selects the message.
                return fail(parts.size() == kDeepestKey ? "a key deeper than 512 levels"
                                                        : "empty key name");
            }
            names.clear();
            for (std::string_view p : parts) {
                names.emplace_back();
                if (!Unescape(p, names.back())) return fail("bad %XX escape in a key name");
                if (names.back().empty()) return fail("empty key name");
                if (names.back().size() > kLongestKeyName)
                    return fail("a key name longer than 255 bytes");
                // '\' separates keys: no key can hold one, so "%5C" cannot name one either
                // (a file with it could be read once and never written back readably).
                if (names.back().find('\\') != std::string::npos)
                    return fail("a key name cannot hold a '\\'");
            }
            // The views are taken only when names is complete: growing it moves the strings, and a
            // view of a short one could then point at freed memory.
            std::vector<std::string_view> unescaped(names.begin(), names.end());
            bool created = false;
            // A header that repeats a key, in whatever ASCII case, returns to that key and adds to
            // it.
            current = &CreateKeyPath(root, unescaped, created);
            continue;
        }

        std::string name;
        size_t pos;
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            // A quote in a name is written %22, so the next quote ends the name; an '=' before it
            // belongs to the name.
            size_t close = line.find('"', 1);
            if (close == std::string_view::npos) return fail("unterminated value name");
            if (!Unescape(line.substr(1, close - 1), name))
                return fail("bad %XX escape in a value name");
            if (name.empty()) return fail("an empty value name is written @");
            if (name.size() > kLongestValueName)
                return fail("a value name longer than 16383 bytes");
            pos = close + 1;
        } else {
            return fail("not a key, a value or a comment");
        }
        if (pos >= line.size() || line[pos] != '=') return fail("'=' expected after the name");
        if (current == nullptr) return fail("a value before the first key");
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (!ParseValueData(line.substr(pos + 1), type, data)) return fail("bad value data");
        // When a key names a value twice, the later line wins.
        PutValue(*current, name, type, std::move(data));
    }
    return true;
}
