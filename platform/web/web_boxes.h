#pragma once
#include <functional>

#include "platform/message_boxes.h"

struct Platform;

// The player page's message boxes: the engine's own box (BoxPicture) drawn at
// its own size over the middle of the game's picture (web_box_page.h), modal
// as on the desktop. While it is open the frame loop waits on the browser
// (web_page::Wait) and the page's input is the box's (BoxButtonSet says what
// keys do): a click or a tap on a button presses it, Return, Space, Esc, Tab
// and the arrows and a gamepad answer or move the focus, the window's close
// answers as the close box; the game sees none of it. `whileOpen` runs after
// every turn of the browser (the backend's sound and CD completion notices). Without a glyph source
// for the box's code page the box goes to standard error and returns its default button.
class WebBoxes final : public MessageBoxes {
public:
    // `platform`: read for its glyph source when a box opens.
    explicit WebBoxes(const Platform& platform) : platform_(platform) {}

    int Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
             bool hasOwner) override;
    std::function<void()> whileOpen;

private:
    const Platform& platform_;
};
