/*
 * Answers a message box at once, from the scripted answers or else with the default button.
 */
#include "platform/headless/headless_boxes.h"

#include "platform/shared/codepage.h"

int HeadlessBoxes::Show(std::string_view caption, std::string_view text, uint32_t flags,
                        int codepage, bool /*hasOwner*/) {
    int answer = DefaultButtonOf(flags);
    if (next_ < answers_.size()) {
        int scripted = answers_[next_++];
        if (BoxHasButton(flags, scripted)) answer = scripted;
    }
    // Recorded after the choice, so the event holds the answer the caller really gets.
    log_.Record("messagebox", {{"caption", ToUtf8(caption, codepage)},
                               {"text", ToUtf8(text, codepage)},
                               {"flags", int64_t(flags)},
                               {"answer", answer}});
    return answer;
}
