#pragma once
// The backslash escapes of the text formats the engine and its tools read and
// write: PO files, the assembler's strings, the debugger's JSON and Wine's
// registry files. One reader and one writer; each format's own rules are a
// small table (EscapeRules) beside its parser:
//   constexpr EscapeLetter kLetters[] = {{'n', '\n'}, {'"', '"'}, {'\\', '\\'}};
//   constexpr EscapeRules kRules{kLetters, HexEscape::Byte};
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A letter that stands for one byte after a backslash ("\n"), and whether the
// format's writer uses it (JSON reads "\n" but writes control bytes as \u00XX).
struct EscapeLetter {
    char letter;
    char byte;
    bool written = true;
};

// What a backslash and hex digits stand for in a format.
enum class HexEscape : uint8_t {
    None,
    Byte,         // \xHH, exactly two digits: one byte
    Utf16Unit,    // \xH to \xHHHH: one UTF-16 unit, a pair joined (Wine)
    Utf16UnitU4,  // \uHHHH, exactly four digits: one UTF-16 unit, a pair
                  // written as two joined, a lone half U+FFFD (JSON)
};

struct EscapeRules {
    std::span<const EscapeLetter> letters;
    HexEscape hex = HexEscape::None;
    // Another letter after a backslash stands for itself ("\q" is q) instead
    // of being an error.
    bool othersStandForThemselves = false;
};

// What reading one escape found; each format says it in its own words.
enum class EscapeStatus : uint8_t {
    Ok,
    EndsAfterBackslash,  // the text ends right after the backslash
    Unknown,             // a letter the format does not know (its letter is text[pos - 1])
    BadHex,              // hex digits missing or too few
};

// Reads escapes one at a time; it remembers a high surrogate that Wine's
// rules join with the next escape's low one.
class EscapeReader {
public:
    explicit EscapeReader(const EscapeRules& rules) : rules_(rules) {}
    // `pos` is just past a backslash of `text`: appends what the escape stands
    // for (UTF-8 for a Unicode escape) and moves `pos` past it.
    EscapeStatus Read(std::string_view text, size_t& pos, std::string& out);

private:
    const EscapeRules& rules_;
    char32_t pendingHigh_ = 0;
};

// The letter the format's writer puts after a backslash for `byte`; 0 when it
// writes the byte some other way.
char WrittenEscapeLetter(const EscapeRules& rules, char byte);

// A hex digit's value; -1 for anything else.
int HexDigitValue(char c);
