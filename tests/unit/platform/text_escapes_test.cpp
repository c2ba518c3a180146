// The one escape reader and writer the text formats share, driven by a
// format's table of rules.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/shared/text_escapes.h"

namespace {

// The `false` makes \r a letter that is read but not written: the first row below reads it, and
// the writer test expects no letter for it.
constexpr EscapeLetter kLetters[] = {{'n', '\n'}, {'"', '"'}, {'\\', '\\'}, {'r', '\r', false}};
constexpr EscapeRules kByteRules{kLetters, HexEscape::Byte};
constexpr EscapeRules kStrict{kLetters};
// The `true` lets an unknown letter stand for itself, so \q gives q where kStrict reports Unknown.
// Hex escapes here take one to four digits.
constexpr EscapeRules kWineLike{kLetters, HexEscape::Utf16Unit, true};
constexpr EscapeRules kJsonLike{kLetters, HexEscape::Utf16UnitU4};

struct Case {
    const EscapeRules* rules;
    const char* name;
    std::string_view text;  // escapes and plain bytes, as a format's body
    EscapeStatus status;    // of the last escape read
    std::string_view out;   // what the text stands for, up to the escape that failed
    size_t end;             // where reading stopped
};

// Reads `text` as a format body of these rules: plain bytes copied, each
// backslash's escape through the reader, until an escape fails.
EscapeStatus ReadAll(const EscapeRules& rules, std::string_view text, std::string& out,
                     size_t& pos) {
    // One reader serves the whole text because it can hold a high surrogate between calls: with
    // kWineLike, \xd83d waits while \n is written and then joins \xde00. Plain bytes are copied
    // without telling the reader, so under kJsonLike a lone high half must be settled within its
    // own call.
    EscapeReader reader(rules);
    // A text without escapes never calls the reader and so counts as Ok.
    EscapeStatus last = EscapeStatus::Ok;
    pos = 0;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c != '\\') {
            out += c;
            continue;
        }
        // On entry pos is already past the backslash; the reader moves it on over what it takes.
        last = reader.Read(text, pos, out);
        if (last != EscapeStatus::Ok) break;
    }
    return last;
}

TEST(TextEscapes, ReadsEachFormatsRules) {
    // `end` counts the bytes left after C++ has read the literal: "a\\qb" is a, backslash, q, b,
    // and reading stops at 3, after the q. Bad digits are not consumed, so \x4g stops at 2, right
    // after the x. The literal before "A" is split because C++ would otherwise take the A as
    // another hex digit.
    const Case cases[] = {
        {&kStrict, "letters", "a\\nb\\\"c\\\\d\\r", EscapeStatus::Ok, "a\nb\"c\\d\r", 12},
        {&kStrict, "an unknown letter fails", "a\\qb", EscapeStatus::Unknown, "a", 3},
        {&kStrict, "a backslash at the end", "ab\\", EscapeStatus::EndsAfterBackslash, "ab", 3},
        {&kStrict, "no hex escapes", "\\x41", EscapeStatus::Unknown, "", 2},
        {&kByteRules, "a byte", "\\x41\\xe9", EscapeStatus::Ok, "A\xE9", 8},
        {&kByteRules, "one digit is too few", "\\x4", EscapeStatus::BadHex, "", 2},
        {&kByteRules, "not a digit", "\\x4g", EscapeStatus::BadHex, "", 2},
        {&kWineLike, "others stand for themselves", "\\q\\x", EscapeStatus::BadHex, "q", 4},
        {&kWineLike, "one to four digits", "\\x41\\xe9\\x20ACz", EscapeStatus::Ok,
         "A\xC3\xA9\xE2\x82\xAC"
         "z",
         15},
        {&kWineLike, "a pair joined over a letter", "\\xd83d\\n\\xde00", EscapeStatus::Ok,
         "\n\xF0\x9F\x98\x80", 14},
        {&kWineLike, "a high half without its low one is left out", "\\xd83dA\\x42",
         EscapeStatus::Ok, "AB", 11},
        {&kJsonLike, "four digits", "\\u00e9\\u20ac", EscapeStatus::Ok, "\xC3\xA9\xE2\x82\xAC", 12},
        {&kJsonLike, "a pair", "\\ud83d\\ude00", EscapeStatus::Ok, "\xF0\x9F\x98\x80", 12},
        {&kJsonLike, "a lone high half", "\\ud83dx", EscapeStatus::Ok, "\xEF\xBF\xBDx", 7},
        {&kJsonLike, "a high half before another escape", "\\ud83d\\u0041", EscapeStatus::Ok,
         "\xEF\xBF\xBD"
         "A",
         12},
        {&kJsonLike, "a lone low half", "\\ude00", EscapeStatus::Ok, "\xEF\xBF\xBD", 6},
        {&kJsonLike, "three digits", "\\u00e", EscapeStatus::BadHex, "", 2},
        {&kJsonLike, "a pair's cut low half", "\\ud83d\\u00", EscapeStatus::BadHex, "", 8},
        {&kJsonLike, "no \\x", "\\x41", EscapeStatus::Unknown, "", 2},
    };
    for (const Case& c : cases) {
        std::string out;
        size_t pos = 0;
        EXPECT_EQ(ReadAll(*c.rules, c.text, out, pos), c.status) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(pos, c.end) << c.name;
    }
}

TEST(TextEscapes, WritesOnlyTheLettersTheFormatWrites) {
    const struct {
        char byte;
        // 0 means that the byte has no written escape: '\r' is in the table but marked as read
        // only, '\t' and 'a' are not in it.
        char letter;
    } cases[] = {{'\n', 'n'}, {'"', '"'}, {'\\', '\\'}, {'\r', 0}, {'\t', 0}, {'a', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(WrittenEscapeLetter(kStrict, c.byte), c.letter) << int(c.byte);
}

}  // namespace
