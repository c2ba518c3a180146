/*
 * Runs a modal box inside one call that returns only with an answer. The box is drawn and shown;
 * then each turn waits for an animation frame, in which the page's handlers can fill two shared
 * queues, runs the hook and feeds the box's own input, then the game's, to one BoxButtonSet until
 * it gives a nonzero answer.
 */
#include "platform/web/web_boxes.h"

#include <cstdio>

#include "platform/desktop/box_buttons.h"
#include "platform/desktop/box_picture.h"
#include "platform/platform.h"
#include "platform/shared/codepage.h"
#include "platform/web/web_box_page.h"
#include "platform/web/web_page.h"

int WebBoxes::Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
                   bool /*hasOwner*/) {
    std::unique_ptr<BoxPicture> box =
        platform_.fonts ? BoxPicture::Make(*platform_.fonts, caption, text, flags, codepage)
                        : nullptr;
    if (!box) {
        std::fprintf(stderr, "%s: %s\n", ToUtf8(caption, codepage).c_str(),
                     ToUtf8(text, codepage).c_str());
        return DefaultButtonOf(flags);
    }
    BoxButtonSet set(flags);
    web_page::BoxShown shown;
    shown.width = box->Width();
    shown.height = box->Height();
    shown.caption = ToUtf8(caption, codepage);
    shown.text = ToUtf8(text, codepage);
    // Labels keep the order of Ids(), since the page reports a button pressed by name as an index,
    // which goes to OnClick as it is.
    for (int id : set.Ids()) shown.labels.push_back(BoxButtonLabel(id, codepage));
    auto show = [&] {
        box->Draw(set.Focus(), -1);
        // A pointer, not a copy: `box` lives until Show returns, and each redraw fills its pixels
        // before the page is called.
        shown.argb = &box->Pixels();
        shown.focus = set.Focus();
        web_page::ShowBox(shown);
    };
    show();
    int answer = 0;
    bool closed = false;
    auto& pending = web_page::PendingInput();
    auto& onBox = web_page::PendingBoxInput();
    // Presses and keys from before the box opened were the game's.
    onBox.clear();
    while (answer == 0) {
        web_page::Wait(-1);
        if (whileOpen) whileOpen();
        const int focus = set.Focus();
        while (!onBox.empty() && answer == 0) {
            web_page::BoxInput in = onBox.front();
            onBox.pop_front();
            switch (in.kind) {
                case web_page::BoxInput::Kind::Click:
                    answer = set.OnClick(box->ButtonAt(in.x, in.y));
                    break;
                case web_page::BoxInput::Kind::Button:
                    answer = set.OnClick(in.index);
                    break;
                case web_page::BoxInput::Kind::Key:
                    answer = set.OnKey(uint32_t(in.vk), in.shift);
                    break;
            }
        }
        // The game's own input waits, unseen: the picture's pointer is not the
        // box's; a gamepad and the window's close are.
        while (!pending.empty() && answer == 0) {
            // Events of other kinds are taken and dropped here; those behind the one that answers
            // stay queued for the game.
            InputEvent ev = std::move(pending.front());
            pending.pop_front();
            if (ev.kind == InputKind::PadDown) {
                answer = set.OnPad(PadButton(ev.padButton));
            } else if (ev.kind == InputKind::Key && !ev.alt) {
                answer = set.OnKey(uint32_t(ev.vk), false);
            } else if (ev.kind == InputKind::Close) {
                closed = true;
                answer = set.OnClose();
            }
        }
        // Compared once a turn: focus going from 0 to 1 to 2 within one turn costs a single
        // redraw, and going there and back costs none.
        if (answer == 0 && set.Focus() != focus) show();
    }
    web_page::HideBox();
    // The window's close, once the box has taken it, still ends the game.
    if (closed) {
        InputEvent close;
        close.kind = InputKind::Close;
        // At the front, so the game meets the close before any events left in the queue.
        pending.push_front(std::move(close));
    }
    return answer;
}
