#include "platform/web/web_boxes.h"

#include <cstdio>

#include "platform/desktop/box_buttons.h"
#include "platform/desktop/box_picture.h"
#include "platform/platform.h"
#include "platform/shared/codepage.h"
#include "platform/web/web_page.h"
#include "platform/web/web_screen.h"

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
    WebScreen::Point at{};
    auto show = [&] {
        box->Draw(set.Focus(), -1);
        at = screen_.ShowWithBox(box->Pixels(), box->Width(), box->Height());
    };
    show();
    int x = -1, y = -1, answer = 0;
    bool closed = false;
    auto& pending = web_page::PendingInput();
    while (answer == 0) {
        web_page::Wait(-1);
        if (whileOpen) whileOpen();
        while (!pending.empty() && answer == 0) {
            InputEvent ev = std::move(pending.front());
            pending.pop_front();
            switch (ev.kind) {
                case InputKind::Move:
                    x = ev.x;
                    y = ev.y;
                    break;
                case InputKind::LButton:
                    answer = set.OnClick(box->ButtonAt(x - at.x, y - at.y));
                    break;
                case InputKind::Key:
                case InputKind::PadDown: {
                    int focus = set.Focus();
                    answer = ev.kind == InputKind::Key ? set.OnKey(uint32_t(ev.vk), false)
                                                       : set.OnPad(PadButton(ev.padButton));
                    if (answer == 0 && set.Focus() != focus) show();
                    break;
                }
                case InputKind::Close:
                    closed = true;
                    answer = set.OnClose();
                    break;
                default:
                    break;
            }
        }
    }
    // The window's close, once the box has taken it, still ends the game.
    if (closed) {
        InputEvent close;
        close.kind = InputKind::Close;
        pending.push_front(std::move(close));
    }
    screen_.ShowPicture();
    return answer;
}
