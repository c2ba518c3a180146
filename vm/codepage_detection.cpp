#include "vm/codepage_detection.h"

#include <optional>
#include <string_view>

#include "platform/codepage_bytes.h"
#include "vm/command_table.h"

namespace {

bool IsShiftJisTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
bool IsGbkTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

// Hiragana (0x829F-0x82F1), katakana (0x8340-0x8396) and the JIS punctuation
// row (0x8140-0x81AC): the characters every Japanese sentence is made of.
bool IsKanaOrJisPunctuation(unsigned char lead, unsigned char trail) {
    return (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) ||
           (lead == 0x83 && trail >= 0x40 && trail <= 0x96) ||
           (lead == 0x81 && trail >= 0x40 && trail <= 0xAC);
}

// The kana count of a text, or none when it is not whole Shift-JIS (a lead
// byte without its trail, or a byte that is no character of code page 932).
std::optional<size_t> ShiftJisWeight(std::string_view t) {
    size_t kana = 0;
    for (size_t i = 0; i < t.size();) {
        auto b = static_cast<unsigned char>(t[i]);
        if (IsLeadByte(b, 932)) {
            if (i + 1 >= t.size()) return std::nullopt;
            auto trail = static_cast<unsigned char>(t[i + 1]);
            if (!IsShiftJisTrail(trail)) return std::nullopt;
            if (IsKanaOrJisPunctuation(b, trail)) ++kana;
            i += 2;
        } else {
            if (b == 0x80 || b == 0xA0 || b >= 0xFD) return std::nullopt;
            ++i;
        }
    }
    return kana;
}

// The count of GB2312 characters (both bytes 0xA1-0xFE) of a text, or none
// when it is not whole GBK.
std::optional<size_t> GbkWeight(std::string_view t) {
    size_t hanzi = 0;
    for (size_t i = 0; i < t.size();) {
        auto b = static_cast<unsigned char>(t[i]);
        if (IsLeadByte(b, 936)) {
            if (i + 1 >= t.size()) return std::nullopt;
            auto trail = static_cast<unsigned char>(t[i + 1]);
            if (!IsGbkTrail(trail)) return std::nullopt;
            if (b >= 0xA1 && trail >= 0xA1) ++hanzi;
            i += 2;
        } else {
            if (b >= 0x80) return std::nullopt;
            ++i;
        }
    }
    return hanzi;
}

// The NUL-terminated text at `at` without its NUL; none when the block ends first.
std::optional<std::string_view> InlineAt(std::span<const uint8_t> b, size_t at) {
    for (size_t end = at; end < b.size(); ++end)
        if (b[end] == 0)
            return std::string_view(reinterpret_cast<const char*>(b.data()) + at, end - at);
    return std::nullopt;
}

// Bytes of the command at `at` with its texts appended to `out`; 0 when no
// command starts there or the block ends inside it.
size_t CommandAt(std::span<const uint8_t> b, size_t at, std::vector<std::string>& out) {
    if (at + 2 > b.size()) return 0;
    const CommandInfo* info = FindCommand(uint16_t(b[at] | b[at + 1] << 8));
    if (!info) return 0;
    size_t p = at + 2;
    size_t found = out.size();
    for (OperandLayout kind : info->operands) {
        const OperandLayout layout = StoredAs(kind);
        bool inlineText =
            layout == OperandLayout::STR ||
            (layout == OperandLayout::TEXT && p < b.size() && b[p] >= 0x20 && b[p] <= 0xEA);
        if (layout == OperandLayout::MARK) {
            // Two characters that carry no language worth weighing; their
            // length is the same in both candidate code pages but for
            // Shift-JIS's single katakana, which never mark a click-wait.
            for (int k = 0; k < 2 && p < b.size(); ++k) p += IsLeadByte(b[p], 936) ? 2 : 1;
        } else if (inlineText) {
            std::optional<std::string_view> text = InlineAt(b, p);
            if (!text) break;
            if (!text->empty()) out.emplace_back(*text);
            p += text->size() + 1;
        } else {
            p += 4;
        }
        if (p > b.size()) break;
    }
    if (p > b.size()) {
        out.resize(found);
        return 0;
    }
    return p - at;
}

}  // namespace

void CollectInlineTexts(std::span<const uint8_t> block, std::vector<std::string>& out) {
    for (size_t at = 0; at < block.size();) {
        size_t n = CommandAt(block, at, out);
        at += n ? n : 1;
    }
}

void WeighText(std::string_view text, CodepageEvidence& evidence) {
    ++evidence.texts;
    if (std::optional<size_t> kana = ShiftJisWeight(text)) evidence.shiftJis += *kana;
    if (std::optional<size_t> hanzi = GbkWeight(text)) evidence.gbk += *hanzi;
}

int ChooseCodepage(const CodepageEvidence& evidence) {
    // A Chinese or English game may still name a Japanese face ("ＭＳ ゴシック"
    // is four katakana): a few kana decide nothing, a sentence or two of them do.
    return evidence.shiftJis >= kLeastKanaForShiftJis && evidence.shiftJis > evidence.gbk ? 932
                                                                                          : 936;
}

int ChooseArchiveCodepage(std::span<const std::vector<uint8_t>> blocks,
                          const std::string& archiveName, std::string& note) {
    CodepageEvidence evidence;
    std::vector<std::string> texts;
    for (const std::vector<uint8_t>& block : blocks) {
        texts.clear();
        CollectInlineTexts(block, texts);
        for (const std::string& t : texts) WeighText(t, evidence);
    }
    int codepage = ChooseCodepage(evidence);
    if (evidence.gbk == 0 && evidence.shiftJis < kLeastKanaForShiftJis) {
        note = "code page 936 (Chinese, GBK), the default: the texts of " + archiveName +
               " do not tell; --codepage 932 for a Japanese game";
        return codepage;
    }
    note = "code page " + std::to_string(codepage) +
           (codepage == 932 ? " (Japanese, Shift-JIS)" : " (Chinese, GBK)") + " chosen from the " +
           std::to_string(evidence.texts) + " texts of " + archiveName + " (" +
           std::to_string(evidence.shiftJis) + " kana against " + std::to_string(evidence.gbk) +
           " GB2312 characters); --codepage " + (codepage == 932 ? "936" : "932") + " overrides it";
    return codepage;
}
