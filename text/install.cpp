/*
 * Connects the text commands and wait states to the machine's dispatch tables, and opens and
 * closes the fonts and input box kept in its shared TextState.
 */
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "text/font_slots.h"
#include "text/input_box.h"
#include "text/message.h"
#include "text/text_commands.h"
#include "text/text_system.h"

// Both are defined here, where input_box.h makes InputBox complete; text_state.h just
// forward-declares it, and unique_ptr must see the whole type to delete it.
TextState::TextState() = default;
TextState::~TextState() = default;

TextState& Text(Machine& m) {
    if (!m.text) m.text = std::make_shared<TextState>();
    return *m.text;
}

void InstallText(Machine& m) {
    Text(m);
    m.groups[2] = DispatchText;
    m.groups[4] = DispatchMenus;
    m.waitHandlers[kCursorClickWait] = CursorClickWait;
    m.waitHandlers[kAnimatedClickWait] = AnimatedClickWait;
    m.waitHandlers[kMessageReveal] = MessageReveal;
    m.waitHandlers[kChoiceWait] = ChoiceWait;
    m.waitHandlers[kHotspotWait] = HotspotWait;
    m.waitHandlers[kMenuPairWait] = MenuPairWait;
    m.waitHandlers[kInputBoxWait] = InputBoxWait;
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
