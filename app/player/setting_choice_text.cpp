/*
 * Translates a display choice's name through a small table; the match is exact, including upper
 * and lower case, and an unmatched name is returned as a copy.
 */
#include "app/player/setting_choice_text.h"

namespace {

struct Choice {
    std::string_view name;
    UiText text;
};

constexpr Choice kChoices[] = {
    {"fit", UiText::ChoiceScaleFit},         {"integer", UiText::ChoiceScaleInteger},
    {"stretch", UiText::ChoiceScaleStretch}, {"nearest", UiText::ChoiceFilterNearest},
    {"smooth", UiText::ChoiceFilterSmooth},
};

}  // namespace

std::string SettingChoiceText(UiLanguage language, std::string_view name) {
    for (const Choice& c : kChoices)
        if (c.name == name) return UiFormat(language, c.text);
    return std::string(name);
}
