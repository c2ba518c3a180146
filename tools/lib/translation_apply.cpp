/*
 * Matches PO entries to the texts of a game and collects the bytes that replace each text, by
 * archive entry and field offset. Each PO entry is looked up, checked and encoded, and its
 * replacements are stored only after the last check that can refuse it. Width, length and glyph
 * findings are reported without holding the translation back. When the target code page differs
 * from the game's, a second pass re-encodes the strings that got no replacement; it has to come
 * last, because it tells them by their absence from the result.
 */
#include "tools/lib/translation_apply.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/codepage_bytes.h"
#include "platform/shared/codepage.h"
#include "tools/lib/command_decoder.h"
#include "tools/lib/text_catalog.h"
#include "tools/lib/text_fit.h"
#include "vm/operands.h"

namespace {

// The text in the code page, or the first character it lacks.
struct Encoded {
    // Holds only the part before the failing character when `missing` is set, so callers look at
    // `missing` first.
    std::string bytes;
    std::string missing;  // "\"é\"" when a character cannot be encoded
};

// Converts one character at a time, so that the one the code page lacks can be named in the
// report.
Encoded Encode(const std::string& utf8, int codepage) {
    Encoded out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length: 0xC3 takes two bytes, 0xE3 three. The next line shortens
        // a sequence cut off by the end of the string, so the loop always ends exactly there.
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (i + n > utf8.size()) n = utf8.size() - i;
        std::string ch = utf8.substr(i, n);
        i += n;
        if (b < 0x80) {
            out.bytes += ch;
            continue;
        }
        std::string coded = FromUtf8(ch, codepage);
        // A real question mark is ASCII and was copied above, so "?" here can only be a substitute
        // for a character that did not convert.
        if (coded.empty() || coded == "?") {
            out.missing = "\"" + ch + "\"";
            return out;
        }
        out.bytes += coded;
    }
    return out;
}

std::string Position(const PlayerText& t) {
    return "entry" + std::to_string(t.entry) + ":" + HexNumber(t.command, 4);
}

std::string Join(const std::vector<std::string>& refs) {
    std::string s;
    for (const std::string& r : refs) s += (s.empty() ? "" : " ") + r;
    return s.empty() ? "none" : s;
}

class Applier {
public:
    // Dereferences `flow` and `texts`, which must not be null. The game, its flow and its texts
    // are held by reference and have to outlive this object.
    Applier(const TranslatedGame& game)
        : game_(game), places_(game.loaded, *game.flow), texts_(*game.texts) {
        catalog_ = BuildCatalog(texts_, game.codepage);
        for (size_t m = 0; m < catalog_.size(); ++m)
            byKey_[{catalog_[m].context, catalog_[m].id}] = m;
        for (size_t i = 0; i < texts_.size(); ++i) byPosition_[TextContext(texts_[i])] = i;
    }

    // Moves the result out at the end, so an Applier serves for one run.
    TranslationResult Run(const std::vector<PoEntry>& entries) {
        for (const PoEntry& e : entries) Entry(e);
        if (game_.target != game_.codepage) ConvertTheRest();
        return std::move(result_);
    }

private:
    void Report(int line, const std::string& where, const std::string& text) {
        result_.reports.push_back({line, where, text});
    }
    void Refuse(const PoEntry& e, const std::string& where, const std::string& text) {
        Report(e.line, where, text);
        ++result_.counts.refused;
    }

    // The texts an entry names: by its key, or by a script position as PO
    // files of scitext's first versions named them.
    std::vector<size_t> Targets(const PoEntry& e) const {
        auto it = byKey_.find({e.context, e.id});
        if (it != byKey_.end()) return catalog_[it->second].texts;
        // A position alone is not enough: the text found there must still equal the msgid, or a
        // script whose code has moved would get the translation in the wrong place. Such an entry
        // stands for that one text, not for all copies of it.
        auto pos = byPosition_.find(e.context);
        if (pos != byPosition_.end() && ToUtf8(texts_[pos->second].bytes, game_.codepage) == e.id)
            return {pos->second};
        return {};
    }

    // The order of the checks decides the count: an entry that is both empty and fuzzy counts as
    // empty. Reports about the whole message give the position of its first text.
    void Entry(const PoEntry& e) {
        std::vector<size_t> targets = Targets(e);
        if (targets.empty()) {
            std::string shown = e.id.substr(0, 40);
            Refuse(e, e.context.empty() ? "msgid \"" + shown + "\"" : e.context,
                   "names no text of this game (a PO of another version? run msgmerge with "
                   "a new template): ignored");
            return;
        }
        const PlayerText& first = texts_[targets[0]];
        const std::string where = Position(first);
        if (e.str.empty()) {
            ++result_.counts.empty;
            return;
        }
        if (e.fuzzy) {
            ++result_.counts.fuzzy;
            return;
        }
        // A msgid with "#G10" and a msgstr without it, or with "#G11", is refused; the same
        // references in another order pass.
        std::vector<std::string> want = VariableReferences(e.id), got = VariableReferences(e.str);
        if (want != got) {
            Refuse(e, where,
                   "the variable references differ (msgid: " + Join(want) +
                       "; msgstr: " + Join(got) + "): the original text is kept");
            return;
        }
        Encoded coded = Encode(e.str, game_.target);
        if (!coded.missing.empty()) {
            Refuse(e, where,
                   "the character " + coded.missing + " is not in code page " +
                       std::to_string(game_.target) + ": the original text is kept");
            return;
        }
        if (coded.bytes.find('\0') != std::string::npos) {
            Refuse(e, where, "holds a NUL: the original text is kept");
            return;
        }
        // There is a first byte: the msgstr is not empty here, and Encode either adds bytes for
        // each character or sets `missing`. One inline shown text among the targets is enough to
        // refuse the message for all of them, so its copies never end up differing.
        auto lead = static_cast<unsigned char>(coded.bytes[0]);
        for (size_t t : targets)
            if (texts_[t].inlineShowText && (lead < 0x20 || lead > 0xEA)) {
                Refuse(e, Position(texts_[t]),
                       "a shown text must begin with a byte 0x20-0xEA (the engine would read it "
                       "as an operand): the original text is kept");
                return;
            }
        if (first.variable && coded.bytes.size() > size_t(kStringLimit))
            Report(e.line, where,
                   "is " + std::to_string(coded.bytes.size()) +
                       " bytes long; a string variable holds " + std::to_string(kStringLimit));
        // Reported only when the msgid has no line break itself; one that the original already
        // holds is no news to the translator.
        if (e.str.find('\n') != std::string::npos && e.id.find('\n') == std::string::npos)
            Report(e.line, where,
                   "holds a \\n, which breaks no line where the engine draws a text: the line "
                   "goes on after it");
        Measure(e, targets, coded.bytes);
        for (size_t t : targets) CheckGlyphs(e.line, texts_[t], coded.bytes);
        // Nothing below this point refuses the entry, so a message goes into all its texts or into
        // none. If two PO entries name the same text, the later one wins.
        for (size_t t : targets) {
            result_.replacements[texts_[t].entry][texts_[t].field] = coded.bytes;
        }
        ++result_.counts.translated;
    }

    // The widest line where each of the texts is drawn, reported once.
    void Measure(const PoEntry& e, const std::vector<size_t>& targets, const std::string& bytes) {
        // Without fonts nothing is measured, and a text whose place or font is not found is passed
        // over. The return after the first report makes tooWide count messages, not places.
        if (!game_.fonts) return;
        for (size_t t : targets) {
            std::optional<TextPlace> place = PlaceInTarget(texts_[t]);
            if (!place) continue;
            std::optional<int> wide = WidestLine(*game_.fonts, place->font, bytes);
            if (wide && *wide > place->width) {
                Report(e.line, Position(texts_[t]),
                       "a line is " + std::to_string(*wide) + " pixels wide; " +
                           std::to_string(place->width) + " fit from the pen to the edge");
                ++result_.counts.tooWide;
                return;
            }
        }
    }

    // The font a text is drawn with, as the target code page asks for it.
    std::optional<TextPlace> PlaceInTarget(const PlayerText& t) const {
        // PlaceOf returns a copy, so the changes below do not reach the places kept for other
        // texts.
        std::optional<TextPlace> place = places_.PlaceOf(t);
        if (!place) return place;
        place->font.charset = game_.target == 932 ? 128 : 134;
        if (game_.target != game_.codepage) {
            // The face name comes from the scripts in the game's code page and is converted like
            // any text. If a character of it cannot be encoded, the name keeps its old bytes.
            Encoded face = Encode(ToUtf8(place->font.faceBytes, game_.codepage), game_.target);
            if (face.missing.empty()) place->font.faceBytes = face.bytes;
        }
        return place;
    }

    // Characters of `bytes` (in the target code page) that the face of the
    // text's font slot has no glyph for: the engine would draw boxes.
    void CheckGlyphs(int line, const PlayerText& t, const std::string& bytes) {
        if (!game_.fonts) return;
        std::optional<TextPlace> place = PlaceInTarget(t);
        if (!place) return;
        std::unique_ptr<RealizedFont> font = game_.fonts->Realize(place->font);
        if (!font) return;
        std::string lacking;
        for (size_t i = 0; i < bytes.size();) {
            auto b = static_cast<unsigned char>(bytes[i]);
            // A lead byte with nothing after it is taken as a single byte, which keeps the read
            // below inside the string. For code page 932, the bytes 0x82 0xA0 give the code
            // 0x82A0.
            size_t n = IsLeadByte(b, game_.target) && i + 1 < bytes.size() ? 2 : 1;
            uint32_t code =
                n == 2 ? uint32_t(b) << 8 | static_cast<unsigned char>(bytes[i + 1]) : b;
            // Control bytes and '#' are left out, since '#' begins a variable reference; the
            // characters that follow it are still looked up.
            if (b >= 0x20 && b != '#' && !font->HasGlyph(code)) {
                std::string ch = "\"" + ToUtf8(bytes.substr(i, n), game_.target) + "\"";
                // The quotes are part of the search, so each character is listed once however
                // often the text uses it.
                if (lacking.find(ch) == std::string::npos)
                    lacking += (lacking.empty() ? "" : " ") + ch;
            }
            i += n;
        }
        if (lacking.empty()) return;
        std::string face = ToUtf8(place->font.faceBytes, game_.target);
        Report(line, Position(t),
               "the face \"" + face + "\" of font slot " + std::to_string(place->slot) +
                   " has no glyph for " + lacking + ": the engine draws a box for each");
    }

    // Every other text of the archive (untranslated texts, click-wait marks,
    // names) still has to be in the new code page.
    void ConvertTheRest() {
        // Finds the player text at a string's field, if there is one; other strings are converted
        // too, but have no place to look up glyphs for.
        std::map<std::pair<uint32_t, uint32_t>, size_t> textAt;
        for (size_t i = 0; i < texts_.size(); ++i) textAt[{texts_[i].entry, texts_[i].field}] = i;
        for (uint32_t e = 0; e < game_.flow->entries.size() && e < game_.loaded.size(); ++e) {
            for (const auto& [offset, length] : game_.flow->entries[e].commands) {
                std::optional<DecodedCommand> c = DecodeCommand(game_.loaded[e], offset);
                if (!c) continue;
                for (const DecodedPiece& piece : c->pieces) {
                    // Strings with a replacement are skipped: their new bytes are already in the
                    // target code page.
                    if (!piece.isString || result_.replacements[e].count(piece.at)) continue;
                    auto text = textAt.find({e, piece.at});
                    std::string where = "entry" + std::to_string(e) + ":" + HexNumber(offset, 4);
                    Encoded coded = Encode(ToUtf8(piece.bytes, game_.codepage), game_.target);
                    if (!coded.missing.empty()) {
                        Report(0, where,
                               std::string(c->info->name) + ": the untranslated text's character " +
                                   coded.missing + " is not in code page " +
                                   std::to_string(game_.target) + ": its bytes are kept");
                        continue;
                    }
                    // Bytes that are the same in both code pages, as in a plain ASCII name, need
                    // no replacement.
                    if (coded.bytes == piece.bytes) continue;
                    result_.replacements[e][piece.at] = coded.bytes;
                    if (text != textAt.end()) CheckGlyphs(0, texts_[text->second], coded.bytes);
                }
            }
        }
    }

    const TranslatedGame& game_;
    TextPlaces places_;
    const std::vector<PlayerText>& texts_;
    std::vector<CatalogMessage> catalog_;
    // The value is an index into catalog_, while that of byPosition_ is an index into texts_.
    std::map<std::pair<std::string, std::string>, size_t> byKey_;
    std::map<std::string, size_t> byPosition_;
    TranslationResult result_;
};

}  // namespace

TranslationResult ApplyTranslation(const std::vector<PoEntry>& entries,
                                   const TranslatedGame& game) {
    return Applier(game).Run(entries);
}

std::string TranslationSummary(const TranslationCounts& c) {
    return std::to_string(c.translated) + " translated, " + std::to_string(c.empty) +
           " kept original (empty), " + std::to_string(c.fuzzy) + " fuzzy (kept original), " +
           std::to_string(c.refused) + " refused, " + std::to_string(c.tooWide) + " too wide";
}
