/*
 * Turns the MB_ flags into a row of button ids and each input into an answer. The constructor
 * fixes the ids and the Esc answer; after that only the focus changes, moved by OnKey and OnClick,
 * while OnPad goes through OnKey so that both devices behave alike. An answer of 0 means that
 * nothing was chosen.
 */
#include "platform/desktop/box_buttons.h"

#include "platform/message_boxes.h"
#include "platform/win32_ids.h"

BoxButtonSet::BoxButtonSet(uint32_t flags) {
    // The id list ends with a zero. The focus stays on the first button if the default id is not
    // in the list.
    for (const int* b = ::BoxButtons(flags); *b != 0; ++b) ids_.push_back(*b);
    int def = DefaultButtonOf(flags);
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == def) focus_ = int(i);
    if (BoxHasButton(flags, win32::IDCANCEL))
        escapeId_ = win32::IDCANCEL;
    else if ((flags & win32::MB_TYPEMASK) == win32::MB_OK || ids_.size() == 1)
        escapeId_ = win32::IDOK;
}

int BoxButtonSet::OnKey(uint32_t vk, bool shift) {
    int n = int(ids_.size());
    switch (vk) {
        case win32::VK_RETURN:
        case win32::VK_SPACE:
            return FocusedId();
        case win32::VK_ESCAPE:
            return escapeId_;
        case win32::VK_TAB:
            // Going back adds n - 1 instead of subtracting 1, which keeps the remainder from
            // turning negative: with three buttons and focus 0, (0 + 2) % 3 gives 2.
            focus_ = (focus_ + (shift ? n - 1 : 1)) % n;
            return 0;
        case win32::VK_RIGHT:
        case win32::VK_DOWN:
            focus_ = (focus_ + 1) % n;
            return 0;
        case win32::VK_LEFT:
        case win32::VK_UP:
            focus_ = (focus_ + n - 1) % n;
            return 0;
        default:
            return 0;
    }
}

int BoxButtonSet::OnPad(PadButton button) {
    switch (button) {
        case PadButton::A:
            return OnKey(win32::VK_RETURN, false);
        case PadButton::B:
            return OnKey(win32::VK_ESCAPE, false);
        case PadButton::DpadUp:
            return OnKey(win32::VK_UP, false);
        case PadButton::DpadDown:
            return OnKey(win32::VK_DOWN, false);
        case PadButton::DpadLeft:
            return OnKey(win32::VK_LEFT, false);
        case PadButton::DpadRight:
            return OnKey(win32::VK_RIGHT, false);
        default:
            return 0;
    }
}

int BoxButtonSet::OnClick(int index) {
    if (index < 0 || index >= int(ids_.size())) return 0;
    focus_ = index;
    return ids_[size_t(index)];
}

std::string BoxButtonLabel(int id, int codepage) {
    struct Labels {
        const char* en;
        const char* ja;
        const char* zh;
    };
    // The rows follow the numeric order of the Win32 ids, from IDOK (1) to IDNO (7): IDYES is 6
    // and takes row 5. Reordering them would mislabel buttons.
    static const Labels kLabels[] = {
        {"OK", "OK", "确定"},        {"Cancel", "キャンセル", "取消"}, {"Abort", "中止", "中止"},
        {"Retry", "再試行", "重试"}, {"Ignore", "無視", "忽略"},       {"Yes", "はい", "是"},
        {"No", "いいえ", "否"},
    };
    if (id < win32::IDOK || id > win32::IDNO) return "?";
    const Labels& l = kLabels[id - win32::IDOK];
    return codepage == 932 ? l.ja : codepage == 936 ? l.zh : l.en;
}
