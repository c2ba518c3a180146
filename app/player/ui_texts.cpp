/*
 * Chooses the player's interface language from a locale value or a short name, and turns a text
 * key into a finished UTF-8 string in that language. UiFormat looks the key up through Find, turns
 * to English when the lookup comes back empty, then copies the text with its marks replaced. No
 * state is kept between calls, so the caller passes the language each time.
 */
#include "app/player/ui_texts.h"

#include <initializer_list>

std::span<const UiTextRow> UiCatalogueEnglish();
std::span<const UiTextRow> UiCatalogueJapanese();
std::span<const UiTextRow> UiCatalogueChinese();

std::span<const UiTextRow> UiCatalogue(UiLanguage language) {
    switch (language) {
        case UiLanguage::Japanese:
            return UiCatalogueJapanese();
        case UiLanguage::Chinese:
            return UiCatalogueChinese();
        default:
            return UiCatalogueEnglish();
    }
}

UiLanguage UiLanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang}) {
        // LC_ALL="" counts as unset. The first non-empty value decides alone: "fr_FR" in LC_ALL
        // gives English even when LANG is "ja_JP".
        if (v == nullptr || v[0] == '\0') continue;
        std::string_view s(v);
        if (s.substr(0, 2) == "ja") return UiLanguage::Japanese;
        if (s.substr(0, 2) == "zh") return UiLanguage::Chinese;
        return UiLanguage::English;
    }
    return UiLanguage::English;
}

std::optional<UiLanguage> ParseUiLanguage(std::string_view name) {
    if (name == "en") return UiLanguage::English;
    if (name == "ja") return UiLanguage::Japanese;
    if (name == "zh") return UiLanguage::Chinese;
    return std::nullopt;
}

std::string_view UiLanguageName(UiLanguage language) {
    switch (language) {
        case UiLanguage::Japanese:
            return "ja";
        case UiLanguage::Chinese:
            return "zh";
        default:
            return "en";
    }
}

namespace {

std::string_view Find(UiLanguage language, UiText key) {
    for (const UiTextRow& r : UiCatalogue(language))
        if (r.key == key) return r.text;
    return {};
}

}  // namespace

std::string UiFormat(UiLanguage language, UiText key, std::initializer_list<std::string> args) {
    std::string_view text = Find(language, key);
    // An empty view means no row matched, so a row whose text is "" also takes the English one.
    if (text.empty()) text = Find(UiLanguage::English, key);
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '}') {
            // Marks left over when the arguments run out vanish, and surplus arguments are
            // ignored. Inserted text is not scanned again, so a "{}" inside a file name stays as
            // it is.
            if (arg != args.end()) out += *arg++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int UiBoxCodepage(UiLanguage language) {
    switch (language) {
        case UiLanguage::Japanese:
            return 932;
        case UiLanguage::Chinese:
            return 936;
        default:
            return 1252;
    }
}
