#pragma once
#include <string>
#include <string_view>

#include "app/player/ui_texts.h"

// A display choice as the settings panel shows it: the scale mode's and the
// filter's names ("fit", "smooth", ...: what the command line and the
// preferences file say) in the interface language. A name it does not know
// is shown as it is.
std::string SettingChoiceText(UiLanguage language, std::string_view name);
