#include "app/player/slot_menu.h"

#include "app/player/engine_keys.h"
#include "app/player/overlay.h"
#include "app/player/overlay_drawing.h"
#include "app/player/overlay_rows.h"
#include "app/player/slot_requests.h"
#include "app/player/snapshot_problem_text.h"
#include "app/player/ui_texts.h"
#include "engine/engine.h"
#include "gfx/gfx_state.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {

constexpr uint32_t kNameColour = 0x96D2FF;
constexpr uint32_t kTimeColour = 0xFFFFFF;
constexpr uint32_t kEmptyColour = 0xA0A0A0;
constexpr uint32_t kKeysColour = 0xC8C8C8;
constexpr uint8_t kTakeKey = 'S';  // in the menu: a snapshot into the selected slot

int16_t LowWord(int32_t v) {
    return int16_t(uint32_t(v) & 0xFFFF);
}
int16_t HighWord(int32_t v) {
    return int16_t(uint32_t(v) >> 16);
}

std::shared_ptr<const PanelPicture> PictureOf(const RgbaPicture& thumbnail) {
    if (thumbnail.width <= 0 || thumbnail.height <= 0) return nullptr;
    auto p = std::make_shared<PanelPicture>();
    p->width = thumbnail.width;
    p->height = thumbnail.height;
    p->rgb.reserve(size_t(p->width) * size_t(p->height) * 3);
    for (size_t i = 0; i + 3 < thumbnail.rgba.size(); i += 4)
        p->rgb.insert(p->rgb.end(), thumbnail.rgba.begin() + long(i),
                      thumbnail.rgba.begin() + long(i) + 3);
    return p;
}

// The engine's texts in the player's language, as the game's bytes (the
// panel draws them with the game's font).
PanelRow RowOf(Machine& m, const SnapshotSlotInfo& info) {
    const UiLanguage l = App(m).uiLanguage;
    auto text = [&](UiText key, std::initializer_list<std::string> args = {}) {
        return FromUtf8(UiFormat(l, key, args), m.platform.codepage);
    };
    PanelRow row;
    row.lines.push_back({info.slot == kQuickSlot
                             ? text(UiText::SlotQuickName)
                             : text(UiText::SlotName, {std::to_string(info.slot)}),
                         0, kNameColour});
    if (info.usable) {
        row.lines.push_back({SnapshotTimeText(info.header.local), 0, kTimeColour});
        row.picture = PictureOf(info.thumbnail);
    } else if (info.present) {
        row.lines.push_back(
            {text(UiText::SlotUnusable, {SnapshotProblemText(l, info.problem)}), 0, kEmptyColour});
    } else {
        row.lines.push_back({text(UiText::SlotEmpty), 0, kEmptyColour});
    }
    // Every row as tall as one with a picture, so the list does not jump.
    if (!row.picture) row.picture = std::make_shared<PanelPicture>();
    return row;
}

class SlotMenu final : public OverlayPanel {
public:
    explicit SlotMenu(Machine& m) {
        List(m);
        list_.Select(0);
    }

    void Draw(Machine& m, Bitmap& picture) override {
        list_.Draw(m, picture);
        list_.DrawKeysLine(m, picture, keys_, kKeysColour);
    }

    Answer Take(Machine& m, const WindowMessage& msg) override {
        switch (msg.message) {
            case win32::WM_KEYDOWN:
                switch (msg.wParam & 0xFF) {
                    case win32::VK_ESCAPE:
                        return Answer::Close;
                    case win32::VK_UP:
                        return SelectBy(-1);
                    case win32::VK_DOWN:
                        return SelectBy(1);
                    case win32::VK_HOME:
                        return SelectBy(-list_.Selected());
                    case win32::VK_END:
                        return SelectBy(int(slots_.size()));
                    case win32::VK_RETURN:
                    case win32::VK_SPACE:
                        return Choose(m);
                    case kTakeKey:
                        return TakeInto(m);
                    default:
                        return Answer::Kept;
                }
            case win32::WM_MOUSEWHEEL:
                return SelectBy(-HighWord(int32_t(msg.wParam)) / win32::WHEEL_DELTA);
            case win32::WM_MOUSEMOVE: {
                const int row = list_.RowAt(LowWord(msg.lParam), HighWord(msg.lParam));
                if (row < 0 || row == list_.Selected()) return Answer::Kept;
                list_.Select(row);
                return Answer::Redraw;
            }
            case win32::WM_LBUTTONDOWN: {
                const int row = list_.RowAt(LowWord(msg.lParam), HighWord(msg.lParam));
                if (row < 0) return Answer::Kept;
                list_.Select(row);
                return Choose(m);
            }
            case win32::WM_RBUTTONDOWN:
            case win32::WM_RBUTTONDBLCLK:
                return Answer::Close;
            case win32::WM_SYSKEYDOWN:
                return IsAltKey(msg, kSlotMenuKey) && !IsKeyRepeat(msg) ? Answer::Close
                                                                        : Answer::Kept;
            default:
                return Answer::Kept;
        }
    }

    // A snapshot asked for has been taken (or refused) between the frames:
    // the list shows the slots as they are now.
    Answer BeforeFrame(Machine& m) override {
        if (!taking_ || App(m).slotRequest) return Answer::Kept;
        taking_ = false;
        const int selected = list_.Selected();
        List(m);
        list_.Select(selected);
        return Answer::Redraw;
    }

private:
    void List(Machine& m) {
        // The menu says its keys: Return goes back, S takes a snapshot, Esc closes.
        if (PanelFont* font = list_.Font(m)) {
            keys_ = FromUtf8(UiFormat(App(m).uiLanguage, UiText::SlotMenuKeys), font->codepage);
            list_.SetFooter(font->metrics.height + 6);
        }
        slots_ = App(m).slots.List(m);
        std::vector<PanelRow> rows;
        for (const SnapshotSlotInfo& info : slots_) rows.push_back(RowOf(m, info));
        list_.SetRows(std::move(rows));
        if (Bitmap* screen = Gfx(m).SlotBitmap(0)) list_.Layout(m, screen->width, screen->height);
    }

    Answer SelectBy(int step) {
        const int to = std::clamp(list_.Selected() + step, 0, int(slots_.size()) - 1);
        if (to == list_.Selected()) return Answer::Kept;
        list_.Select(to);
        return Answer::Redraw;
    }

    // Back to the selected slot's snapshot: the menu closes, the engine's box
    // asks, and the restore comes between two frames. A damaged or foreign
    // file is refused by the engine's box, which says why; an empty slot does
    // nothing.
    Answer Choose(Machine& m) {
        const int i = list_.Selected();
        if (i < 0 || size_t(i) >= slots_.size() || !slots_[size_t(i)].present) return Answer::Kept;
        RequestSlot(m, {SlotRequest::Kind::Restore, slots_[size_t(i)].slot, true});
        return Answer::Close;
    }

    // The game as it stands (paused under the menu) into the selected slot;
    // the engine's box asks before a snapshot there is replaced.
    Answer TakeInto(Machine& m) {
        const int i = list_.Selected();
        if (i < 0 || size_t(i) >= slots_.size()) return Answer::Kept;
        RequestSlot(m, {SlotRequest::Kind::Take, slots_[size_t(i)].slot, true});
        taking_ = true;
        return Answer::Kept;
    }

    PanelRowList list_;
    std::string keys_;  // the key line, in the game's bytes
    std::vector<SnapshotSlotInfo> slots_;
    bool taking_ = false;
};

}  // namespace

bool OpenSlotMenu(Machine& m) {
    if (!Gfx(m).SlotBitmap(0)) return false;
    OpenPanel(m, std::make_unique<SlotMenu>(m));
    return true;
}

bool SlotMenuKeysTake(Machine& m, const WindowMessage& msg) {
    if (!IsAltKey(msg, kSlotMenuKey)) return false;
    if (!IsKeyRepeat(msg)) OpenSlotMenu(m);
    return true;
}
