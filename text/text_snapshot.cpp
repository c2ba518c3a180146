#include "text/text_snapshot.h"

#include "text/font_slots.h"

void RestoreTextDevices(Machine& m, const snapshot::TextDevices& devices) {
    TextState& t = Text(m);
    for (size_t i = 0; i < t.fontSlots.size(); ++i) {
        if (!t.fontSlots[i] || !devices.fontRealized[i]) continue;
        // The realised font is made again from the slot's fields; the slot
        // keeps its own "changed" mark.
        uint8_t changed = t.fontSlots[i]->changed;
        RealizeFont(m, uint8_t(i));
        t.fontSlots[i]->changed = changed;
    }
    if (std::unique_ptr<InputBox> restored = std::move(t.inputBox)) {
        const InputBox& b = *restored;
        // Opening starts text entry and places the composition window; the
        // box's state is then the snapshot's.
        if (OpenInputBox(m, t.inputBoxSlot, b.fontSlot, b.x, b.y, b.maxLength, "")) {
            *t.inputBox = b;
            t.inputBox->font = GetFontHandle(m, b.fontSlot);
            if (!b.active && m.platform.textInput) m.platform.textInput->Stop();
        }
    }
}
