#include "text/word_wrap.h"

#include <initializer_list>
#include <string>

#include "gfx/gfx_state.h"
#include "platform/codepage_bytes.h"
#include "text/font_slots.h"
#include "text/text_state.h"
#include "vm/machine.h"

namespace {

// A character of the text: its first byte and its length.
struct Character {
    size_t at = 0, size = 0;
    uint32_t code = 0;  // a byte, or lead << 8 | trail
};

Character CharacterAt(std::string_view text, size_t at, int codepage) {
    auto b = static_cast<unsigned char>(text[at]);
    if (IsRevealLeadByte(b, codepage) && at + 1 < text.size())
        return {at, 2, uint32_t(b) << 8 | static_cast<unsigned char>(text[at + 1])};
    return {at, 1, b};
}

// The character that ends just before `at`, stepping from the start as the
// reveal does (a trail byte can look like a lead byte).
Character CharacterBefore(std::string_view text, size_t at, int codepage) {
    Character c;
    for (size_t i = 0; i < at;) {
        c = CharacterAt(text, i, codepage);
        i += c.size;
    }
    return c;
}

bool In(uint32_t code, std::initializer_list<uint32_t> set) {
    for (uint32_t s : set)
        if (code == s) return true;
    return false;
}

// Closing punctuation, and what never begins a line in either script.
bool NeverBegins(uint32_t code, int codepage) {
    if (code < 0x80) return In(code, {',', '.', '!', '?', ';', ':', ')', ']', '}', '%', ' '});
    if (codepage == 932)
        return In(code,
                  {0x8141, 0x8142, 0x8143, 0x8144, 0x8146, 0x8147, 0x8148, 0x8149, 0x815B, 0x8163,
                   0x816A, 0x8176, 0x8178, 0x8168, 0x8166, 0x817A, 0x8174, 0x8172, 0x829F, 0x82A1,
                   0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340, 0x8342,
                   0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396});
    return In(code, {0xA3AC, 0xA1A3, 0xA1A2, 0xA3A1, 0xA3BF, 0xA3BA, 0xA3BB, 0xA3A9, 0xA1B9, 0xA1BB,
                     0xA1B1, 0xA1AF, 0xA1AD, 0xA1B7, 0xA1B5, 0xA1BF, 0xA3AE});
}

// Opening punctuation: never ends a line.
bool NeverEnds(uint32_t code, int codepage) {
    if (code < 0x80) return In(code, {'(', '[', '{'});
    if (codepage == 932) return In(code, {0x8169, 0x8175, 0x8177, 0x8167, 0x8179, 0x8173, 0x8171});
    return In(code, {0xA3A8, 0xA1B8, 0xA1BA, 0xA1B0, 0xA1B6, 0xA1BE, 0xA1B4});
}

}  // namespace

bool BreakBefore(std::string_view text, size_t at, int codepage) {
    if (at == 0 || at >= text.size()) return false;
    Character before = CharacterBefore(text, at, codepage);
    if (before.at + before.size != at) return false;  // inside a character
    Character here = CharacterAt(text, at, codepage);
    if (here.code < 0x20 || NeverBegins(here.code, codepage) || NeverEnds(before.code, codepage))
        return false;
    if (before.code == ' ') return true;
    return before.size == 2 || here.size == 2;
}

void WrapBeforeWord(Machine& m, uint8_t slot, uint8_t fontSlot, std::string_view text, size_t at) {
    TextState& t = Text(m);
    if (!t.wordWrap || !BreakBefore(text, at, m.platform.codepage)) return;
    Bitmap* b = Gfx(m).SlotBitmap(slot);
    if (!b || !b->HasPixels()) return;
    MessageRecord& r = m.Current().message;
    const uint16_t startX = t.wrapStartX[m.currentIndex];
    if (r.penX <= startX) return;  // already at the line's start
    // The word: up to the next place a line may break, without the spaces
    // that end it (they may hang past the edge).
    size_t end = at;
    do {
        end += CharacterAt(text, end, m.platform.codepage).size;
    } while (end < text.size() && !BreakBefore(text, end, m.platform.codepage));
    size_t visible = end;
    while (visible > at && text[visible - 1] == ' ') --visible;
    std::string word;
    for (char c : text.substr(at, visible - at))
        if (static_cast<unsigned char>(c) >= 0x20) word += c;
    RealizedFont* font =
        TakeFontChanged(m, fontSlot) ? RealizeFont(m, fontSlot) : GetFontHandle(m, fontSlot);
    if (!font || word.empty()) return;
    const int edge = int(b->width) - int(startX);
    if (int(r.penX) + font->TextExtent(word) <= edge) return;
    const int step = b->lineStep ? b->lineStep : GetFontBoxHeight(m, fontSlot);
    r.penX = startX;
    r.penY = uint16_t(r.penY + step);
}
