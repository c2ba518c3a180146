#include "app/player/overlay.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "gfx/bitmap.h"
#include "gfx/present.h"
#include "platform/win32_ids.h"

namespace {

OverlayState& Overlays(Machine& m) {
    return App(m).overlays;
}

// What the player does, as opposed to what the window system tells.
bool IsPlayerInput(const WindowMessage& msg) {
    switch (msg.message) {
        case win32::WM_KEYDOWN:
        case win32::WM_KEYUP:
        case win32::WM_CHAR:
        case win32::WM_SYSKEYDOWN:
        case win32::WM_SYSKEYUP:
        case win32::WM_IME_COMPOSITION:
        case win32::WM_NCHITTEST:
            return true;
        default:
            return msg.message >= win32::WM_MOUSEMOVE && msg.message <= win32::WM_MOUSEWHEEL;
    }
}

void Apply(OverlayState& o, OverlayPanel::Answer answer) {
    switch (answer) {
        case OverlayPanel::Answer::Kept:
            break;
        case OverlayPanel::Answer::Redraw:
            o.redraw = true;
            break;
        case OverlayPanel::Answer::Close:
            o.panel.reset();
            o.redraw = true;
            break;
    }
}

uint32_t MarksShown(Machine& m) {
    uint32_t on = 0;
    const auto& marks = Overlays(m).marks;
    for (size_t i = 0; i < marks.size() && i < 32; ++i)
        if (marks[i]->Shown(m)) on |= 1u << i;
    return on;
}

PictureRect Union(const PictureRect& a, const PictureRect& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Overlap(const PictureRect& a, const PictureRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Rectangle `r` (clipped to both) of `from` into `to`, a picture of the same size.
void CopyRect(const Bitmap& from, Bitmap& to, const PictureRect& r) {
    const int left = std::max(r.left, 0), right = std::min(r.right, int(from.width));
    if (left >= right) return;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, int(from.height)); ++y)
        std::memcpy(to.PixelAt(left, y), from.PixelAt(left, y), size_t(right - left) * 3);
}

}  // namespace

void OpenPanel(Machine& m, std::unique_ptr<OverlayPanel> panel) {
    OverlayState& o = Overlays(m);
    o.panel = std::move(panel);
    o.redraw = true;
}

bool PanelOpen(Machine& m) {
    return Overlays(m).panel != nullptr;
}

void AddMark(Machine& m, std::unique_ptr<OverlayMark> mark) {
    Overlays(m).marks.push_back(std::move(mark));
}

bool OverlaysTake(Machine& m, const WindowMessage& msg) {
    OverlayState& o = Overlays(m);
    if (!o.panel || !IsPlayerInput(msg)) return false;
    if ((msg.message == win32::WM_KEYDOWN || msg.message == win32::WM_KEYUP) &&
        (msg.wParam & 0xFF) == win32::VK_CONTROL)
        return false;
    Apply(o, o.panel->Take(m, msg));
    return true;
}

void PanelBeforeFrame(Machine& m) {
    OverlayState& o = Overlays(m);
    if (o.panel) Apply(o, o.panel->BeforeFrame(m));
}

bool PresentWithOverlays(Machine& m) {
    OverlayState& o = Overlays(m);
    const bool panel = o.panel != nullptr;
    // Marks stay off under a panel, which covers the whole picture.
    const uint32_t marks = panel ? 0 : MarksShown(m);
    const bool covering = panel || marks != 0;
    if (!covering && !o.shownLast) return PresentFrame(m);
    const bool changed = o.redraw || panel != o.panelLast || marks != o.marksLast;
    return PresentCovered(m, changed, [&](const Bitmap& screen, const PictureRect* composed) {
        const bool dirtyOnly = composed && !panel && o.shown && o.shown->width == screen.width &&
                               o.shown->height == screen.height;
        o.redraw = false;
        o.panelLast = panel;
        o.marksLast = marks;
        o.shownLast = covering;
        // Nothing over the picture any more: the game's own picture, all of it.
        if (!covering) return CoveredPicture{&screen, std::nullopt};
        if (!dirtyOnly) {
            if (!o.shown) o.shown = std::make_unique<Bitmap>();
            if (o.shown->width != screen.width || o.shown->height != screen.height)
                o.shown->CreateBlank(screen.width, screen.height, false);
            o.shown->pixels = screen.pixels;
            if (panel) {
                o.panel->Draw(m, *o.shown);
            } else {
                for (size_t i = 0; i < o.marks.size() && i < 32; ++i)
                    if (marks & (1u << i)) o.marks[i]->Draw(m, *o.shown);
            }
            return CoveredPicture{o.shown.get(), std::nullopt};
        }
        // Only the composed part changed (no panel is open: it would have
        // paused the game). A mark it touches is drawn afresh over the game's
        // pixels, so its own area is copied again too; the others stay as
        // they were drawn.
        PictureRect part = *composed;
        uint32_t touched = 0;
        for (size_t i = 0; i < o.marks.size() && i < 32; ++i) {
            if ((marks & (1u << i)) == 0) continue;
            const PictureRect area = o.marks[i]->Area(screen.width, screen.height);
            if (!Overlap(part, area)) continue;
            part = Union(part, area);
            touched |= 1u << i;
        }
        CopyRect(screen, *o.shown, part);
        for (size_t i = 0; i < o.marks.size() && i < 32; ++i)
            if (touched & (1u << i)) o.marks[i]->Draw(m, *o.shown);
        return CoveredPicture{o.shown.get(), part};
    });
}

bool RepaintOverlays(Machine& m) {
    OverlayState& o = Overlays(m);
    if (!o.shownLast || !o.shown) return false;
    // The picture as it was last presented, the overlays included; the next
    // frame draws them afresh over whatever the game presented meanwhile.
    RepaintCovered(m, *o.shown);
    o.redraw = true;
    return true;
}
