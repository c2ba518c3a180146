/*
 * Opens and closes the fonts; closing drops the input box first, because its font pointer can
 * refer to them.
 */
#include "text/text_system.h"

#include "text/font_slots.h"
#include "text/input_box.h"
#include "text/message.h"

TextState::TextState() = default;
TextState::~TextState() = default;

void OpenText(Machine& m) {
    EnumerateFaces(m);
    CreateFontSlots(m);
}

void CloseText(Machine& m) {
    DestroyInputBox(m);
    FreeFaceList(m);
    DestroyFontSlots(m);
    Text(m).defaultInputFont.reset();
}
