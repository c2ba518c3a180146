#pragma once
// Which code page a game's texts are written in, judged from the inline texts
// of its script archive: a Japanese game's texts are full of kana and
// Shift-JIS punctuation, a Chinese game's of GB2312 characters whose both bytes
// are 0xA1 or above. The engine itself never guessed (its default is 936); the
// guess saves players of Japanese games from a screen of wrong characters.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct CodepageEvidence {
    size_t shiftJis = 0;  // kana and Shift-JIS punctuation in texts that are whole Shift-JIS
    size_t gbk = 0;       // GB2312 characters in texts that are whole GBK
    size_t texts = 0;     // inline texts weighed
};

// The inline texts (STR operands, and TEXT operands written inline) of a script
// block, walked command by command as the command table lays them out; a byte
// that starts no known command is stepped over.
void CollectInlineTexts(std::span<const uint8_t> block, std::vector<std::string>& out);

// Adds one text's weight to `evidence`.
void WeighText(std::string_view text, CodepageEvidence& evidence);

// Kana below this many are a face name or two, not a Japanese game.
constexpr size_t kLeastKanaForShiftJis = 16;

// 932 when there are at least kLeastKanaForShiftJis kana and they outweigh the
// GB2312 characters, else 936 (also when there is no evidence).
int ChooseCodepage(const CodepageEvidence& evidence);

// The code page of a script archive, from the inline texts of its entries (as
// loaded: unpacked), and in `note` the one line that says what was chosen and
// why, naming `archiveName`. The engine and every tool decide with this.
int ChooseArchiveCodepage(std::span<const std::vector<uint8_t>> blocks,
                          const std::string& archiveName, std::string& note);
