#include "tools/lib/text_fit.h"

#include <array>

#include "text/font_slots.h"
#include "tools/lib/command_decoder.h"

namespace {

bool IsNumber(uint32_t word) {
    auto v = int32_t(word);
    return v >= -0x0FFFFFFF && v <= 0x0FFFFFFF;
}

}  // namespace

TextPlaces::TextPlaces(std::span<const std::vector<uint8_t>> blocks, const ArchiveFlow& flow) {
    std::map<uint32_t, int> widths, pens;
    std::array<FontSlot, 10> fonts;
    std::map<uint32_t, std::string> texts;  // the last inline text put into each variable
    for (uint32_t e = 0; e < flow.entries.size() && e < blocks.size(); ++e) {
        for (const auto& [offset, length] : flow.entries[e].commands) {
            std::optional<DecodedCommand> c = DecodeCommand(blocks[e], offset);
            if (!c) continue;
            const std::string_view name = c->info->name;
            auto word = [&](size_t i) { return c->pieces[i].word; };
            auto known = [&](size_t i) { return IsNumber(word(i)); };
            if (name == "CreateBitmap" && known(0) && known(1)) {
                widths[word(0) & 0xFF] = int(word(1) & 0xFFFF);
            } else if (name == "SetMessagePen" && known(0) && known(1)) {
                pens[word(0) & 0xFF] = int(word(1) & 0xFFFF);
            } else if (name == "SetFontAttributes" && known(0) && known(1) && known(2)) {
                uint32_t slot = word(0) & 0xFF;
                int w = int(word(1) & 0xFF), h = int(word(2) & 0xFF);
                if (slot < fonts.size() && w && h) {
                    fonts[slot].boxWidth = w;
                    fonts[slot].boxHeight = h;
                }
            } else if (name == "AssignText" && !c->pieces[0].isString && c->pieces[1].isString) {
                texts[c->pieces[0].word] = c->pieces[1].bytes;
            } else if (name == "SetFontFaceFromString" && known(0) && texts.count(word(1))) {
                // The engine reads '_' in a face name as a space.
                uint32_t slot = word(0) & 0xFF;
                std::string face = texts[word(1)];
                for (char& ch : face)
                    if (ch == '_') ch = ' ';
                if (slot < fonts.size()) {
                    fonts[slot].faceName.fill('\0');
                    face.copy(fonts[slot].faceName.data(), fonts[slot].faceName.size() - 1);
                }
            } else if (name == "ShowText" && known(0) && known(1)) {
                uint32_t bitmap = word(0) & 0xFF, slot = word(1) & 0xFF;
                if (!widths.count(bitmap) || slot >= fonts.size()) continue;
                TextPlace place{widths[bitmap] - pens[bitmap], FontRequestOf(fonts[slot]), slot};
                if (c->pieces[2].isString)
                    inlinePlaces_[{e, offset}] = place;
                else
                    variablePlaces_.try_emplace(c->pieces[2].word, place);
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
    if (text.commandName != "AssignText") return std::nullopt;
    auto it = variablePlaces_.find(text.variable);
    if (it != variablePlaces_.end()) return it->second;
    return std::nullopt;
}

std::optional<int> WidestLine(Fonts& fonts, const FontRequest& font, const std::string& bytes) {
    std::unique_ptr<RealizedFont> realized = fonts.Realize(font);
    if (!realized) return std::nullopt;
    int widest = 0;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        int w = realized->TextExtent(bytes.substr(start, end - start));
        if (w > widest) widest = w;
        start = end + 1;
    }
    return widest;
}
