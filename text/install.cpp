#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "text/font_slots.h"
#include "text/input_box.h"
#include "text/message.h"
#include "text/text_commands.h"
#include "text/text_system.h"

TextState::TextState() = default;
TextState::~TextState() = default;

TextState& Text(Machine& m) {
    if (!m.text) m.text = std::make_shared<TextState>();
    return *m.text;
}

namespace {

// PresentFrame's first step: the box's edits, then what it changed.
void StepOpenInputBox(Machine& m) {
    TextState& t = Text(m);
    if (!t.inputBox) return;
    uint8_t slot = t.inputBoxSlot;
    bool finished = StepInputBox(m);
    // The caret hidden by a finishing Return is reported too, so no caret is
    // left standing in the picture.
    InputBoxChanges c = TakeInputBoxChanges(m);
    if (c.width && c.height) AddDirtyRect(m, slot, c.x, c.y, c.width, c.height);
    if (finished) CloseInputBox(m);
}

}  // namespace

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
    m.hooks.onTaskStart = [](Machine& mm, int task) { ResetMessageRecord(mm, task); };
    Gfx(m).stepInputBox = StepOpenInputBox;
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
