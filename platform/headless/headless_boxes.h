#pragma once
#include <cstddef>
#include <vector>

#include "platform/event_log.h"
#include "platform/message_boxes.h"

// Message boxes of a headless run: every box is logged as
//   {"ev":"messagebox","caption":..,"text":..,"flags":N,"answer":id}
// (texts in UTF-8 from the box's code page) and answered at once with the next
// `box` answer of the input file. Without one the box returns its default button.
// An answer that is not a button of the box (a 6 "Yes" for an OK box) cannot be
// pressed on that box, so it is used up and the default button is returned instead.
class HeadlessBoxes final : public MessageBoxes {
public:
    HeadlessBoxes(EventLog& log, std::vector<int> answers)
        : log_(log), answers_(std::move(answers)) {}
    int Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
             bool hasOwner) override;

private:
    EventLog& log_;
    std::vector<int> answers_;
    size_t next_ = 0;
};
