/*
 * Shows a message box in the player's language, converting caption and text from UTF-8 to the one
 * code page passed along with them.
 */
#include "app/player/engine_box.h"

#include "engine/engine.h"
#include "platform/shared/codepage.h"

int EngineBox(Machine& m, const std::string& textUtf8, uint32_t flags, UiText caption) {
    const UiLanguage l = App(m).uiLanguage;
    const int codepage = UiBoxCodepage(l);
    return m.ShowBox(FromUtf8(UiFormat(l, caption), codepage), FromUtf8(textUtf8, codepage), flags,
                     codepage);
}
