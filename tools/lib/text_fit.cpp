#include "tools/lib/text_fit.h"

#include <array>

#include "text/font_slots.h"
#include "tools/lib/command_decoder.h"

namespace {

// Words are read as signed: 0xFFFFFFFF is -1 and passes, 0x80000000 is far below the range and
// does not.
bool IsNumber(uint32_t word) {
    auto v = int32_t(word);
    return v >= -0x0FFFFFFF && v <= 0x0FFFFFFF;
}

}  // namespace

TextPlaces::TextPlaces(std::span<const std::vector<uint8_t>> blocks, const ArchiveFlow& flow)
    : blocks_(blocks), flow_(flow) {
    std::map<uint32_t, int> widths, pens;
    std::array<FontSlot, 10> fonts;
    std::map<uint32_t, std::string> texts;           // the last inline text put into each variable
    std::optional<uint32_t> choiceSlot, choiceFont;  // the choice menu being built
    for (uint32_t e = 0; e < flow.entries.size() && e < blocks.size(); ++e) {
        for (const auto& [offset, length] : flow.entries[e].commands) {
            std::optional<DecodedCommand> c = DecodeCommand(blocks[e], offset);
            if (!c) continue;
            const CommandRole role = c->info->role;
            auto word = [&](size_t i) { return c->pieces[i].word; };
            auto known = [&](size_t i) { return IsNumber(word(i)); };
            if (role == CommandRole::MAKES_BITMAP && known(0) && known(1)) {
                widths[word(0) & 0xFF] = int(word(1) & 0xFFFF);
            } else if (role == CommandRole::SETS_PEN && known(0) && known(1)) {
                pens[word(0) & 0xFF] = int(word(1) & 0xFFFF);
            } else if (role == CommandRole::SIZES_FONT && known(0) && known(1) && known(2)) {
                uint32_t slot = word(0) & 0xFF;
                int w = int(word(1) & 0xFF), h = int(word(2) & 0xFF);
                if (slot < fonts.size() && w && h) {
                    fonts[slot].boxWidth = w;
                    fonts[slot].boxHeight = h;
                }
            } else if (role == CommandRole::PUTS_TEXT && !c->pieces[0].isString &&
                       c->pieces[1].isString) {
                texts[c->pieces[0].word] = c->pieces[1].bytes;
            } else if (role == CommandRole::NAMES_FACE && known(0) && texts.count(word(1))) {
                // The engine reads '_' in a face name as a space.
                uint32_t slot = word(0) & 0xFF;
                std::string face = texts[word(1)];
                for (char& ch : face)
                    if (ch == '_') ch = ' ';
                if (slot < fonts.size()) {
                    fonts[slot].faceName.fill('\0');
                    face.copy(fonts[slot].faceName.data(), fonts[slot].faceName.size() - 1);
                }
            } else if (role == CommandRole::BEGINS_CHOICES && known(0) && known(1)) {
                choiceSlot = word(0) & 0xFF;
                choiceFont = word(1) & 0xFF;
            } else if (role == CommandRole::DRAWS_TEXT && known(0) && known(1)) {
                uint32_t bitmap = word(0) & 0xFF, slot = word(1) & 0xFF;
                if (!widths.count(bitmap) || slot >= fonts.size()) continue;
                TextPlace place{widths[bitmap] - pens[bitmap], FontRequestOf(fonts[slot]), slot};
                drawn_[{e, offset}] = {2, place};
                if (c->pieces[2].isString)
                    inlinePlaces_[{e, offset}] = place;
                else
                    variablePlaces_.try_emplace(c->pieces[2].word, place);
            } else if (role == CommandRole::ADDS_CHOICE && known(1) && choiceSlot &&
                       widths.count(*choiceSlot) && *choiceFont < fonts.size()) {
                // A choice line is drawn at its own x in the menu's bitmap.
                drawn_[{e, offset}] = {3,
                                       TextPlace{widths[*choiceSlot] - int(word(1) & 0xFFFF),
                                                 FontRequestOf(fonts[*choiceFont]), *choiceFont}};
            } else if (role == CommandRole::ASKS_TEXT && known(0) && known(1) && known(2)) {
                // The input box shows its default text from its x.
                uint32_t bitmap = word(0) & 0xFF, slot = word(1) & 0xFF;
                if (!widths.count(bitmap) || slot >= fonts.size()) continue;
                drawn_[{e, offset}] = {4, TextPlace{widths[bitmap] - int(word(2) & 0xFFFF),
                                                    FontRequestOf(fonts[slot]), slot}};
            }
        }
    }
}

std::optional<TextPlace> TextPlaces::PlaceOf(const PlayerText& text) const {
    if (text.inlineShowText) {
        auto it = inlinePlaces_.find({text.entry, text.command});
        if (it != inlinePlaces_.end()) return it->second;
        return std::nullopt;
    }
    const CommandInfo* put = FindCommand(text.commandName);
    if (!put || (put->role != CommandRole::PUTS_TEXT && put->role != CommandRole::ADDS_TEXT))
        return std::nullopt;
    if (std::optional<TextPlace> drawn = DrawnFrom(text.entry, text.command + 1, text.variable, 0))
        return drawn;
    auto it = variablePlaces_.find(text.variable);
    if (it != variablePlaces_.end()) return it->second;
    return std::nullopt;
}

// Where the text put into `variable` is drawn next, from the command at or
// after `from` on: the commands (and those of a subroutine they call) up to
// the first that draws the variable, puts another text into it or leaves the
// straight line.
std::optional<TextPlace> TextPlaces::DrawnFrom(uint32_t entry, uint32_t from, uint32_t variable,
                                               int depth) const {
    if (entry >= flow_.entries.size() || entry >= blocks_.size() || depth > 2) return std::nullopt;
    const auto& commands = flow_.entries[entry].commands;
    auto it = commands.lower_bound(from);
    for (int n = 0; it != commands.end() && n < 64; ++it, ++n) {
        std::optional<DecodedCommand> c = DecodeCommand(blocks_[entry], it->first);
        if (!c) return std::nullopt;
        auto drawn = drawn_.find({entry, it->first});
        if (drawn != drawn_.end() && drawn->second.first < c->pieces.size() &&
            !c->pieces[drawn->second.first].isString &&
            c->pieces[drawn->second.first].word == variable)
            return drawn->second.second;
        if (c->info->role == CommandRole::PUTS_TEXT && !c->pieces[0].isString &&
            c->pieces[0].word == variable)
            return std::nullopt;
        // A call into this block (the command table's CALLS with a CODE target):
        // the subroutine may draw the text.
        const CommandInfo& info = *c->info;
        if (info.flow == CommandFlow::CALLS && !info.operands.empty() &&
            info.operands[0] == OperandLayout::CODE && !c->pieces.empty() &&
            IsNumber(c->pieces[0].word)) {
            if (std::optional<TextPlace> p =
                    DrawnFrom(entry, c->pieces[0].word, variable, depth + 1))
                return p;
            continue;
        }
        // The straight line ends where the next command does not follow.
        if (!ReachesNext(info.flow)) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> WidestLine(Fonts& fonts, const FontRequest& font, const std::string& bytes) {
    std::unique_ptr<RealizedFont> realized = fonts.Realize(font);
    if (!realized) return std::nullopt;
    // The engine draws a text as one line: a '\n' breaks nothing.
    return realized->TextExtent(bytes);
}
