/*
 * Keeps a single notice with the time it was posted and draws it in a box at the bottom left until
 * it is too old. No timer clears it: the mark and CurrentNotice compare its age with the clock
 * whenever they are asked. The mark draws it over the running game, DrawNotice over a panel, both
 * through DrawNoticeText.
 */
#include "app/player/notices.h"

#include <algorithm>

#include "app/player/overlay.h"
#include "app/player/overlay_drawing.h"
#include "engine/engine.h"
#include "platform/shared/codepage.h"

namespace {

constexpr int kEdge = 8, kPadding = 6;

NoticeState& State(Machine& m) {
    return App(m).notice;
}

uint32_t Now(Machine& m) {
    // Without a clock each age comes out as 0, so a notice stays until another replaces it.
    return m.platform.clock ? m.platform.clock->NowMs() : 0;
}

void DrawNoticeText(Machine& m, Bitmap& picture, PanelFonts& fonts, const std::string& utf8) {
    PanelFont* font = fonts.Of(m, 0);
    if (!font) return;
    const std::string text = FromUtf8(utf8, font->codepage);
    const int lineHeight = font->metrics.height;
    std::vector<std::string> lines =
        WrapPanelText(*font, text, std::max(40, picture.width - 2 * (kEdge + kPadding)));
    // Text past the second line is dropped, which bounds the height of the box.
    if (lines.size() > 2) lines.resize(2);
    int width = 0;
    for (const std::string& l : lines) width = std::max(width, font->font->TextExtent(l));
    const int boxH = int(lines.size()) * lineHeight + 2 * kPadding;
    // The box grows upwards from the bottom edge: one 20-pixel line in a 480-high picture gives
    // boxH 32 and rows 440 to 471. The extra pixel of width is for the text's shadow.
    const PictureRect box{kEdge, picture.height - kEdge - boxH, kEdge + width + 2 * kPadding + 1,
                          picture.height - kEdge};
    BlendBox(picture, box, 0x000000, 190);
    int y = box.top + kPadding;
    for (const std::string& l : lines) {
        DrawPanelText(picture, *font, l, box.left + kPadding, y, 0xFFFFFF);
        y += lineHeight;
    }
}

class NoticeMark final : public OverlayMark {
public:
    explicit NoticeMark(NoticeState& state) : state_(state) {}

    bool Shown(Machine& m) const override {
        // Unsigned subtraction stays right when the clock wraps: posted at 0xFFFFFF00 and read at
        // 0x100, the age is 512 ms.
        return state_.shown && uint32_t(Now(m) - state_.since) < kNoticeMs;
    }

    PictureRect Area(int width, int height) const override {
        // The bottom band: its text's width is known only when drawn.
        return {0, std::max(0, height - kEdge - 2 * kPadding - 40), width, height};
    }

    void Draw(Machine& m, Bitmap& picture) override {
        DrawNoticeText(m, picture, fonts_, state_.utf8);
    }

private:
    // Refers to the state inside AppState, which must therefore stay in place as long as the mark
    // exists.
    NoticeState& state_;
    PanelFonts fonts_;
};

}  // namespace

void SetUpNotices(Machine& m) {
    State(m).enabled = true;
    AddMark(m, std::make_unique<NoticeMark>(State(m)));
}

void ShowNotice(Machine& m, const std::string& utf8) {
    NoticeState& s = State(m);
    if (!s.enabled) return;
    s.utf8 = utf8;
    s.since = Now(m);
    s.shown = true;
    // A notice that replaces one still showing leaves the set of shown marks unchanged, so without
    // this flag PresentWithOverlays would not see that the text is new.
    App(m).overlays.redraw = true;
}

std::string CurrentNotice(Machine& m) {
    NoticeState& s = State(m);
    return s.shown && uint32_t(Now(m) - s.since) < kNoticeMs ? s.utf8 : std::string();
}

bool NoticeShown(Machine& m) {
    return !CurrentNotice(m).empty();
}

void DrawNotice(Machine& m, Bitmap& picture, PanelFonts& fonts) {
    const std::string text = CurrentNotice(m);
    if (!text.empty()) DrawNoticeText(m, picture, fonts, text);
}
