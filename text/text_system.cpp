#include "text/text_system.h"

#include "text/font_slots.h"
#include "text/input_box.h"
#include "text/message.h"

TextState::TextState() = default;
TextState::~TextState() = default;

TextState& Text(Machine& m) {
    if (!m.text) m.text = std::make_shared<TextState>();
    return *m.text;
}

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
