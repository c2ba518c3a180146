/*
 * Lays out a message box and paints it into a 32-bit pixel buffer. Make measures the texts with
 * the realized font and fixes the size and the button rectangles; Draw then repaints everything
 * for a given focus and pressed button, and ButtonAt tests points against those same rectangles.
 * Caption, text and labels are all kept as bytes of the box's code page, so one text routine
 * serves them all.
 */
#include "platform/desktop/box_picture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {

constexpr int kMargin = 12;
constexpr int kTitleHeight = 22;
constexpr int kIconSize = 32;
constexpr int kButtonHeight = 24;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonGap = 8;
constexpr int kFontHeight = 14;

// The characters of a double-byte text: a byte, or lead << 8 | trail.
std::vector<uint32_t> CharactersOf(std::string_view bytes) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t b = uint8_t(bytes[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size())
            out.push_back(uint32_t(b) << 8 | uint8_t(bytes[++i]));
        else
            out.push_back(b);
    }
    return out;
}

std::vector<std::string> LinesOf(std::string_view text) {
    // Starting with one line means that an empty text still takes up a blank line. A carriage
    // return is dropped, so "a\r\nb" gives two lines.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

}  // namespace

std::unique_ptr<BoxPicture> BoxPicture::Make(Fonts& fonts, std::string_view caption,
                                             std::string_view text, uint32_t flags, int codepage) {
    FontRequest request;
    request.height = kFontHeight;
    // Every code page other than 932 gets the GB2312 character set and its face.
    request.charset = codepage == 932 ? 128 : 134;
    request.faceBytes = codepage == 932 ? "MS Gothic" : "SimHei";
    std::unique_ptr<RealizedFont> font = fonts.Realize(request);
    if (!font) return nullptr;
    std::unique_ptr<BoxPicture> box(new BoxPicture());
    BoxPicture& b = *box;
    // The metrics must be read before the move below, which leaves `font` empty.
    b.fm_ = font->Metrics();
    b.font_ = std::move(font);
    b.flags_ = flags;
    b.caption_ = std::string(caption);
    b.lines_ = LinesOf(text);
    b.lineH_ = std::max(b.fm_.height, kFontHeight) + 2;
    const BoxButtonSet set(flags);
    // Labels keep the order of Ids(), so an index from ButtonAt is also the index that
    // BoxButtonSet::OnClick and Focus use.
    for (int id : set.Ids()) b.labels_.push_back(FromUtf8(BoxButtonLabel(id, codepage), codepage));

    RealizedFont& f = *b.font_;
    bool icon = (flags & win32::MB_ICONMASK) != 0;
    int textW = 0;
    for (const std::string& l : b.lines_) textW = std::max(textW, f.TextExtent(l));
    b.textH_ = int(b.lines_.size()) * b.lineH_;
    std::vector<int> buttonW;
    int buttonsW = 0;
    for (const std::string& l : b.labels_) {
        buttonW.push_back(std::max(kButtonMinWidth, f.TextExtent(l) + 16));
        buttonsW += buttonW.back() + kButtonGap;
    }
    // The loop adds a gap after each button, and the last one has none: two buttons of 75 make 75
    // + 8 + 75 = 158.
    buttonsW -= kButtonGap;
    int contentW = textW + (icon ? kIconSize + kMargin : 0);
    // The widest of content, button row and caption decides, with 160 as the floor. Those 158
    // pixels of buttons under a short text give 160 + 24 = 184.
    b.w_ = std::max({contentW, buttonsW, f.TextExtent(b.caption_) + 8, 160}) + 2 * kMargin;
    b.contentH_ = std::max(b.textH_, icon ? kIconSize : 0);
    // One 16-pixel line without an icon gives 22 + 12 + 16 + 12 + 24 + 12 = 98, which puts the
    // buttons at y 62.
    b.h_ = kTitleHeight + kMargin + b.contentH_ + kMargin + kButtonHeight + kMargin;
    int by = b.h_ - kMargin - kButtonHeight;
    // The row is centred as a whole: in a box 184 wide, two 75-pixel buttons start at (184 - 158)
    // / 2 = 13 and at 96.
    for (int i = 0, bx = (b.w_ - buttonsW) / 2; i < int(b.labels_.size()); ++i) {
        b.buttons_.push_back({bx, by, buttonW[size_t(i)], kButtonHeight});
        bx += buttonW[size_t(i)] + kButtonGap;
    }
    return box;
}

// Clipped to the picture, so callers may pass rectangles that reach past its edges.
void BoxPicture::Fill(int x, int y, int rw, int rh, uint32_t c) {
    for (int j = std::max(0, y); j < std::min(h_, y + rh); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + rw); ++i)
            px_[size_t(j) * size_t(w_) + size_t(i)] = c;
}

// The lines lie inside the rectangle, one pixel thick.
void BoxPicture::Frame(int x, int y, int rw, int rh, uint32_t c) {
    Fill(x, y, rw, 1, c);
    Fill(x, y + rh - 1, rw, 1, c);
    Fill(x, y, 1, rh, c);
    Fill(x + rw - 1, y, 1, rh, c);
}

// Moves each colour channel from the present pixel towards `c` by a / 255 and leaves the pixel
// opaque. A channel of 240 blended towards 0 with 128 becomes 240 - 120 = 120.
void BoxPicture::Blend(int x, int y, uint8_t a, uint32_t c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a == 0) return;
    uint32_t& d = px_[size_t(y) * size_t(w_) + size_t(x)];
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int dc = int((d >> shift) & 0xFF), sc = int((c >> shift) & 0xFF);
        out |= uint32_t(dc + (sc - dc) * a / 255) << shift;
    }
    d = out;
}

void BoxPicture::DrawText(int x, int baseline, const std::string& bytes, uint32_t color) {
    Glyph g;
    for (uint32_t code : CharactersOf(bytes)) {
        // A character without a glyph is skipped and does not advance x.
        if (!font_->GetGlyph(code, g)) continue;
        for (int r = 0; r < g.blackBoxY; ++r)
            for (int k = 0; k < g.blackBoxX; ++k) {
                size_t i = size_t(r) * size_t(g.rowBytes) + size_t(k);
                // Ends the row rather than reading past a coverage bitmap shorter than its box.
                if (i >= g.coverage.size()) break;
                uint8_t level = g.coverage[i];
                // Coverage runs to 64, scaled here to 255: 32 gives 128, while 64 * 4 = 256 would
                // wrap to 0 in a byte and so is caught first. originY counts upwards from the
                // baseline.
                Blend(x + g.originX + k, baseline - g.originY + r,
                      uint8_t(level >= 64 ? 255 : level * 4), color);
            }
        x += g.cellIncX;
    }
}

// Simple drawn icons in the colours of the Windows ones.
void BoxPicture::DrawIcon(int x, int y) {
    uint32_t icon = flags_ & win32::MB_ICONMASK;
    uint32_t color = icon == win32::MB_ICONHAND          ? 0xFFD03030u
                     : icon == win32::MB_ICONEXCLAMATION ? 0xFFE8B820u
                                                         : 0xFF2060D0u;
    int r = kIconSize / 2;
    for (int j = 0; j < kIconSize; ++j)
        for (int i = 0; i < kIconSize; ++i) {
            // Offsets from the icon's centre. The triangle widens by half a pixel to each side per
            // row: row 2 reaches 1 pixel from the middle, row 31 reaches 15.
            int dx = i - r, dy = j - r;
            bool inside = icon == win32::MB_ICONEXCLAMATION
                              ? (j >= 2 && std::abs(dx) * kIconSize <= j * r)  // a triangle
                              : dx * dx + dy * dy <= r * r;
            if (inside) Blend(x + i, y + j, 255, color);
        }
    // The mark inside: a bar and a dot ("!", "i", "?" and "x" alike).
    Fill(x + r - 2, y + 8, 4, 12, 0xFFFFFFFFu);
    Fill(x + r - 2, y + 23, 4, 4, 0xFFFFFFFFu);
}

void BoxPicture::Draw(int focus, int pressed) {
    // Every call starts from a fresh background, so nothing of the previous focus or pressed state
    // is left over.
    px_.assign(size_t(w_) * size_t(h_), 0xFFF0F0F0u);
    Frame(0, 0, w_, h_, 0xFF404040u);
    Fill(1, 1, w_ - 2, kTitleHeight - 1, 0xFF2050A0u);
    // Centres ascent and descent together in the bar: with 12 and 2 the baseline is (22 + 12 - 2)
    // / 2 = 16, and the text spans 4 to 18.
    int titleBase = (kTitleHeight + fm_.ascent - fm_.descent) / 2;
    DrawText(8, titleBase, caption_, 0xFFFFFFFFu);
    int tx = kMargin;
    if ((flags_ & win32::MB_ICONMASK) != 0) {
        DrawIcon(kMargin, kTitleHeight + kMargin);
        tx += kIconSize + kMargin;
    }
    // Text shorter than the icon is centred beside it: one 16-pixel line next to 32 pixels starts
    // 8 lower.
    int ty = kTitleHeight + kMargin + (contentH_ - textH_) / 2;
    for (const std::string& l : lines_) {
        DrawText(tx, ty + fm_.ascent, l, 0xFF000000u);
        ty += lineH_;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Rect& b = buttons_[i];
        // An index that matches no button, such as -1, marks none as pressed, and the same holds
        // for the focus.
        bool down = int(i) == pressed;
        Fill(b.x, b.y, b.w, b.h, down ? 0xFFC8C8C8u : 0xFFE4E4E4u);
        Frame(b.x, b.y, b.w, b.h, int(i) == focus ? 0xFF0060C0u : 0xFF808080u);
        // A second frame one pixel further in makes the focused border two pixels thick.
        if (int(i) == focus) Frame(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 0xFF0060C0u);
        int lw = font_->TextExtent(labels_[i]);
        DrawText(b.x + (b.w - lw) / 2, b.y + (b.h + fm_.ascent - fm_.descent) / 2, labels_[i],
                 0xFF000000u);
    }
}

// Right and bottom edges are outside, matching what Fill paints. A point in a gap gives -1, for
// which BoxButtonSet::OnClick answers 0.
int BoxPicture::ButtonAt(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Rect& b = buttons_[i];
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return int(i);
    }
    return -1;
}
