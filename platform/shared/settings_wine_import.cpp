/*
 * Turns the text of a Wine registry file into SetValue calls on the settings store. The file
 * variant reads everything into memory and hands it to the text variant, which checks the header,
 * joins continued lines and then walks the lines in order. A key line decides where the values
 * after it belong, so the order matters; values outside the base key are skipped unparsed. Text
 * passes through UTF-8 on its way to the game's code page. The first bad line ends the import with
 * -1, and values stored before it stay in the store.
 */
#include "platform/shared/settings_wine_import.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/shared/codepage.h"
#include "platform/shared/text_escapes.h"
#include "platform/shared/utf8_file.h"
#include "platform/win32_ids.h"

namespace {

// Lower case because StartsFolded folds only the other side. The closing backslash admits subkeys
// alone: neither the base key itself nor a longer name such as Software\OvraX matches.
constexpr std::string_view kBase = "software\\ovra\\";

bool StartsFolded(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

// The escapes of a Wine string body (between the quotes, or a key path): \n
// \r \t \0 and \xHHHH (a UTF-16 unit; surrogate pairs are joined); \\ and \"
// and anything else stand for themselves.
constexpr EscapeLetter kWineLetters[] = {{'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'0', '\0'}};
constexpr EscapeRules kWineEscapes{kWineLetters, HexEscape::Utf16Unit, true};

// A Wine string body to UTF-8; bytes other than escapes are UTF-8 already.
// `stop` is the unescaped character that ends the text.
bool UnescapeWine(std::string_view text, size_t& pos, char stop, std::string& out) {
    // pos moves along with the reading and ends just past the stop character. For a line beginning
    // "ab"= and pos 1, out becomes ab and pos 4, the place of the equals sign.
    out.clear();
    EscapeReader escapes(kWineEscapes);
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == stop) return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (escapes.Read(text, pos, out) != EscapeStatus::Ok) return false;
    }
    // Running out of text is a failure, unless the caller passed '\0' to accept text without a
    // terminator.
    return stop == '\0';
}

bool ParseType(std::string_view text, uint32_t& type) {
    // Eight hex digits fill 32 bits, so the limit keeps the sum below from overflowing; "10" gives
    // 16.
    if (text.empty() || text.size() > 8) return false;
    type = 0;
    for (char c : text) {
        if (HexDigitValue(c) < 0) return false;
        type = type * 16 + uint32_t(HexDigitValue(c));
    }
    return true;
}

bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ',' || text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // A byte needs both digits: "01,ff" gives 1 and 255, while "1,ff" fails because the comma
        // is no digit.
        int hi = HexDigitValue(text[i]);
        int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) return false;
        out.push_back(uint8_t(hi * 16 + lo));
        i += 2;
    }
    return true;
}

// UTF-16LE bytes of a string value to UTF-8 (stops at the terminator).
std::string Utf16ToUtf8(const std::vector<uint8_t>& bytes) {
    std::string out;
    char32_t high = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit = char32_t(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) break;
        // A high surrogate waits for the next unit; if that is no low surrogate, it is dropped.
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        // Joins a pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is 0x1F600.
        if (unit >= 0xDC00 && unit < 0xE000 && high)
            unit = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
        high = 0;
        AppendUtf8(out, unit);
    }
    return out;
}

std::vector<uint8_t> CodepageText(std::string_view utf8, int codepage) {
    std::string bytes = FromUtf8(utf8, codepage);
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // The terminator is part of the stored size, so text of two bytes is stored as three.
    data.push_back(0);
    return data;
}

}  // namespace

int ImportWineRegistry(std::string_view text, SettingsStore& store, int codepage,
                       std::string& error) {
    if (!text.starts_with("WINE REGISTRY Version 2")) {
        error = "not a Wine registry file";
        return -1;
    }
    // Joins continued lines (a trailing '\' after hex data) as the file reads them.
    std::vector<std::string> lines;
    std::string pending;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!pending.empty()) {
            size_t first = line.find_first_not_of(" \t");
            line.remove_prefix(first == std::string_view::npos ? line.size() : first);
        }
        pending += line;
        if (!pending.empty() && pending.back() == '\\' &&
            pending.find("=hex") != std::string::npos) {
            pending.pop_back();
            continue;
        }
        lines.push_back(std::move(pending));
        // A moved-from string has unspecified contents; without this the next line might be taken
        // for a continuation.
        pending.clear();
    }

    int imported = 0;
    std::string key;  // the current key in the game's code page; empty: not below the base
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(n + 1) + ": " + why;
            return -1;
        };
        if (line.empty() || line[0] == ';' || line[0] == '#' || n == 0) continue;
        if (line[0] == '[') {
            size_t pos = 1;
            std::string path;
            // Keys outside the base are unescaped too, so an unterminated one stops the import
            // wherever it stands.
            if (!UnescapeWine(line, pos, ']', path)) return fail("unterminated key");
            key = StartsFolded(path, kBase) ? FromUtf8(path, codepage) : std::string();
            continue;
        }
        if (key.empty()) continue;  // outside the engine's base key: none of its business

        std::string name;
        size_t pos;
        // An unnamed value, written @, keeps the empty name.
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            pos = 1;
            std::string utf8;
            if (!UnescapeWine(line, pos, '"', utf8)) return fail("unterminated value name");
            name = FromUtf8(utf8, codepage);
        } else {
            return fail("not a key, a value or a comment");
        }
        if (pos >= line.size() || line[pos] != '=') return fail("'=' expected");
        std::string_view data = line.substr(pos + 1);

        uint32_t type = 0;
        std::vector<uint8_t> bytes;
        if (data.starts_with("\"") || data.starts_with("str(")) {
            type = win32::REG_SZ;
            if (data.starts_with("str(")) {
                size_t close = data.find("):\"");
                if (close == std::string_view::npos) return fail("bad str() value");
                if (!ParseType(data.substr(4, close - 4), type)) return fail("bad str() type");
                // Leaves the opening quote in front, so both string forms start reading at 1:
                // str(2):"x" has close 5 and becomes "x".
                data.remove_prefix(close + 2);
            }
            size_t at = 1;
            std::string utf8;
            if (!UnescapeWine(data, at, '"', utf8)) return fail("unterminated string");
            bytes = CodepageText(utf8, codepage);
        } else if (data.starts_with("dword:")) {
            std::string_view hex = data.substr(6);
            if (hex.empty() || hex.size() > 8) return fail("bad dword");
            uint32_t v = 0;
            for (char c : hex) {
                if (HexDigitValue(c) < 0) return fail("bad dword");
                v = v * 16 + uint32_t(HexDigitValue(c));
            }
            type = win32::REG_DWORD;
            // Little-endian whatever the host's byte order: dword:00000102 becomes 02 01 00 00.
            bytes = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        } else if (data.starts_with("hex:")) {
            type = win32::REG_BINARY;
            if (!ParseHexBytes(data.substr(4), bytes)) return fail("bad hex data");
        } else if (data.starts_with("hex(")) {
            size_t close = data.find("):");
            if (close == std::string_view::npos) return fail("bad hex() value");
            if (!ParseType(data.substr(4, close - 4), type)) return fail("bad hex() type");
            if (!ParseHexBytes(data.substr(close + 2), bytes)) return fail("bad hex data");
            // Strings kept in binary form are Wine's UTF-16; the engine saw code-page text.
            if (type == win32::REG_SZ || type == 2)
                bytes = CodepageText(Utf16ToUtf8(bytes), codepage);
        } else {
            return fail("unknown value type");
        }
        if (store.SetValue(key, name, type, bytes.data(), uint32_t(bytes.size())) !=
            win32::ERROR_SUCCESS)
            return fail("the settings store refused the value");
        ++imported;
    }
    return imported;
}

int ImportWineRegistryFile(const std::string& path, SettingsStore& store, int codepage,
                           std::string& error) {
    std::ifstream in(FilePathUtf8(path), std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return -1;
    }
    std::stringstream s;
    s << in.rdbuf();
    // The temporary string lives until the call returns, so the view into it stays valid.
    return ImportWineRegistry(s.str(), store, codepage, error);
}
