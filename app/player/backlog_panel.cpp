/*
 * Turns the recorded backlog pages into rows of a scrolling panel, and decides which input opens,
 * scrolls or closes it. Messages and menu choices are fed into the machine's backlog; when it is
 * opened, its pages are converted once and handed to a new panel, which then scrolls that fixed
 * list. The open panel answers a window message with close, redraw or kept. The input that opens
 * it goes through BacklogKeysTake instead, which claims it even when nothing opens.
 */
#include "app/player/backlog_panel.h"

#include "app/player/engine_keys.h"
#include "app/player/overlay.h"
#include "app/player/overlay_rows.h"
#include "app/player/ui_texts.h"
#include "engine/engine.h"
#include "gfx/gfx_state.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"
#include "text/text_state.h"

namespace {

// A speaker line whose colour a snapshot of an older format did not keep.
constexpr uint32_t kSpeakerColour = 0xFFD296;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kKeysColour = 0xC8C8C8;  // the key line, as the slot menu's
constexpr int kWheelLines = 3;              // lines a notch of the wheel scrolls

// The high word of wParam is a signed distance, so it goes through int16_t: 0xFF88 is -120, one
// notch down, and gives -1. Less than a full notch gives 0.
int WheelNotches(const WindowMessage& msg) {
    return int16_t(uint16_t(msg.wParam >> 16)) / win32::WHEEL_DELTA;
}

std::vector<PanelRow> RowsOf(const Backlog& backlog) {
    std::vector<PanelRow> rows;
    rows.reserve(backlog.Entries().size());
    for (const BacklogEntry& e : backlog.Entries()) {
        PanelRow row;
        if (!e.speaker.text.empty())
            // In the colour the game gave the name, so a reader knows the speaker.
            row.lines.push_back({e.speaker.text, e.speaker.fontSlot,
                                 e.speaker.colour == BacklogEntry::kUnknownColour
                                     ? kSpeakerColour
                                     : e.speaker.colour});
        for (const BacklogEntry::Line& l : e.lines)
            row.lines.push_back({l.text, l.fontSlot, kTextColour});
        rows.push_back(std::move(row));
    }
    return rows;
}

class BacklogPanel final : public OverlayPanel {
public:
    BacklogPanel(Machine& m, std::vector<PanelRow> rows) {
        // The panel says its keys in the player's language, as the slot menu does.
        if (PanelFont* font = list_.Font(m)) {
            keys_ = FromUtf8(UiFormat(App(m).uiLanguage, UiText::BacklogKeys), font->codepage);
            list_.SetFooter(font->metrics.height + 6);
        }
        list_.SetRows(std::move(rows));
        if (Bitmap* screen = Gfx(m).SlotBitmap(0)) list_.Layout(m, screen->width, screen->height);
        list_.ScrollToEnd();
    }

    void Draw(Machine& m, Bitmap& picture) override {
        list_.Draw(m, picture);
        list_.DrawKeysLine(m, picture, keys_, kKeysColour);
    }

    Answer Take(Machine&, const WindowMessage& msg) override {
        switch (msg.message) {
            case win32::WM_MOUSEWHEEL: {
                const int notches = WheelNotches(msg);
                // Turned down at the newest entry: back to the game.
                if (notches < 0 && list_.First() >= list_.LastFirst()) return Answer::Close;
                // Negated because a notch up goes to older pages: +1 becomes ScrollBy(-3). The
                // notch that reaches the end only scrolls; it takes one more to close.
                return Moved(list_.ScrollBy(-notches * kWheelLines));
            }
            case win32::WM_KEYDOWN:
                switch (msg.wParam & 0xFF) {
                    case win32::VK_ESCAPE:
                        return Answer::Close;
                    case win32::VK_UP:
                        return Moved(list_.ScrollBy(-1));
                    case win32::VK_DOWN:
                        return Moved(list_.ScrollBy(1));
                    case win32::VK_PRIOR:
                        // One band less than a page, so a band of the old view stays visible: with
                        // 8 shown it moves 7. With one shown the move is still 1, not 0.
                        return Moved(list_.ScrollBy(-std::max(list_.BandsShown() - 1, 1)));
                    case win32::VK_NEXT:
                        return Moved(list_.ScrollBy(std::max(list_.BandsShown() - 1, 1)));
                    case win32::VK_HOME:
                        return Moved(list_.ScrollBy(-list_.First()));
                    case win32::VK_END:
                        return Moved(list_.ScrollBy(list_.LastFirst() - list_.First()));
                    default:
                        return Answer::Kept;
                }
            case win32::WM_SYSKEYDOWN:
                // The repeats of the Alt+B press that opened the panel arrive here while the key
                // is held; taking them as presses would close it at once.
                return IsAltKey(msg, kBacklogKey) && !IsKeyRepeat(msg) ? Answer::Close
                                                                       : Answer::Kept;
            case win32::WM_RBUTTONDOWN:
            case win32::WM_RBUTTONDBLCLK:
                return Answer::Close;
            default:
                return Answer::Kept;
        }
    }

private:
    static Answer Moved(bool moved) { return moved ? Answer::Redraw : Answer::Kept; }
    PanelRowList list_;
    std::string keys_;  // the key line, in the game's bytes
};

}  // namespace

// Messages off screen are passed on too, since Shown ends the task's page on newPage before it
// looks at onScreen. With layerCount 3, slots 0 to 3 count as on screen.
void NoteBacklogMessage(Machine& m, const ShownMessage& shown) {
    // The picture itself or one of its layers (shown now or later by a wipe).
    const bool onScreen = shown.slot == 0 || shown.slot <= Gfx(m).layerCount;
    const Bitmap* slot = Gfx(m).SlotBitmap(shown.slot);
    App(m).backlog.Shown(shown, onScreen,
                         slot ? slot->textColor & 0xFFFFFFu : BacklogEntry::kUnknownColour);
}

void NoteBacklogChoice(Machine& m, uint8_t task, uint8_t fontSlot, std::string_view text) {
    App(m).backlog.Chosen(task, fontSlot, text, FromUtf8("\u2192 ", m.platform.codepage));
}

// Slot 0's bitmap is asked for first because the panel is laid out to its size.
bool OpenBacklog(Machine& m) {
    const Backlog& backlog = App(m).backlog;
    if (backlog.Entries().empty() || !Gfx(m).SlotBitmap(0)) return false;
    OpenPanel(m, std::make_unique<BacklogPanel>(m, RowsOf(backlog)));
    return true;
}

// Both inputs are claimed whatever comes of them: Alt+B with an empty backlog, its repeats and the
// wheel turned down all return true without opening anything.
bool BacklogKeysTake(Machine& m, const WindowMessage& msg) {
    if (IsAltKey(msg, kBacklogKey)) {
        if (!IsKeyRepeat(msg)) OpenBacklog(m);
        return true;
    }
    if (msg.message == win32::WM_MOUSEWHEEL) {
        if (WheelNotches(msg) > 0) OpenBacklog(m);
        return true;
    }
    return false;
}
