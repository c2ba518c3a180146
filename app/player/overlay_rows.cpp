/*
 * Lays rows of text and pictures out as a stack of bands and draws the part of the stack that fits
 * the picture. Layout wraps each row's lines into laid_ and cuts them into bands_; Visible then
 * walks the bands from first_ and gives their tops, and Draw, RowAt, BandsShown and Select all
 * work from that one walk, so what is drawn and what is hit agree. Scrolling moves first_ alone.
 * Draw runs Layout itself, but the scrolling and hit calls read bands_ as they stand, so after
 * SetRows they need a Layout first.
 */
#include "app/player/overlay_rows.h"

#include <algorithm>

namespace {

constexpr int kLineSpacing = 4;    // between two lines of text
constexpr int kPictureWidth = 96;  // a row's picture, 4:3
constexpr int kPictureHeight = 72;
constexpr int kPictureGap = 12;  // from the picture to its text
constexpr int kScrollBar = 4;    // the bar's width, at the list's right edge
constexpr int kFallbackLine = 16;

}  // namespace

// The selection keeps its index where it can: 5 with three new rows becomes 2, and -1 stays -1.
// Clearing laidOut_ makes Layout rebuild the bands even at an unchanged size.
void PanelRowList::SetRows(std::vector<PanelRow> rows) {
    rows_ = std::move(rows);
    laidOut_ = false;
    first_ = 0;
    selected_ = rows_.empty() ? -1 : std::min(selected_, int(rows_.size()) - 1);
}

void PanelRowList::Layout(Machine& m, int width, int height) {
    if (laidOut_ && width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    laidOut_ = true;
    laid_.assign(rows_.size(), {});
    bands_.clear();
    // The 8 pixels keep text off the scroll bar. At width 640 text ends at 604; beside a picture
    // it starts at 132 and so wraps at 472.
    const int textRight = width - kMargin - kScrollBar - 8;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const PanelRow& row = rows_[r];
        const int textLeft = kMargin + (row.picture ? kPictureWidth + kPictureGap : 0);
        std::vector<LaidLine>& laid = laid_[r];
        for (const PanelRow::Line& line : row.lines) {
            PanelFont* font = fonts_.Of(m, line.fontSlot);
            const int h = (font ? font->metrics.height : kFallbackLine) + kLineSpacing;
            // Without a font the text cannot be measured or wrapped, so it stays one line that
            // takes 16 + 4 pixels and is not drawn.
            if (!font) {
                laid.push_back({line.text, nullptr, line.colour, h});
                continue;
            }
            // At least 16 pixels are passed, since a narrow picture could make the difference zero
            // or negative.
            for (std::string& piece :
                 WrapPanelText(*font, line.text, std::max(textRight - textLeft, 16)))
                laid.push_back({std::move(piece), font, line.colour, h});
        }
        const int gap = r == 0 ? 0 : kRowGap;
        if (row.picture) {
            int h = 0;
            for (const LaidLine& l : laid) h += l.height;
            // The band is as tall as the larger of text and picture: two lines of 20 beside a
            // picture give 72, plus the gap of 10 unless it is the first row.
            bands_.push_back({int(r), 0, int(laid.size()), std::max(h, kPictureHeight) + gap, gap});
            continue;
        }
        for (size_t i = 0; i < laid.size(); ++i) {
            // The gap belongs to the row's first line: three lines of 20 in a later row become
            // bands of 30, 20 and 20.
            const int g = i == 0 ? gap : 0;
            bands_.push_back({int(r), int(i), 1, laid[i].height + g, g});
        }
    }
    // A new size can lower LastFirst, so the old position may now lie past the end.
    first_ = std::clamp(first_, 0, LastFirst());
}

// Fills the list from its last band upwards. At height 480 with no footer the room is 432, so 30
// bands of 20 leave 21 shown and the result is 9.
int PanelRowList::LastFirst() const {
    int room = Bottom() - Top();
    int first = int(bands_.size());
    while (first > 0 && bands_[size_t(first - 1)].height <= room) {
        room -= bands_[size_t(first - 1)].height;
        --first;
    }
    // A band taller than the whole list is still shown alone.
    return std::min(first, std::max(int(bands_.size()) - 1, 0));
}

bool PanelRowList::ScrollBy(int bands) {
    const int to = std::clamp(first_ + bands, 0, LastFirst());
    if (to == first_) return false;
    first_ = to;
    return true;
}

// A band that would cross the bottom ends the walk, unless it is the first: that one is given even
// when too tall, so a list with bands never shows empty.
std::vector<std::pair<int, int>> PanelRowList::Visible() const {
    std::vector<std::pair<int, int>> shown;
    int y = Top();
    for (size_t b = size_t(first_); b < bands_.size(); ++b) {
        // The first band drops the gap above it.
        const Band& band = bands_[b];
        const int h = b == size_t(first_) ? band.height - band.gapAbove : band.height;
        if (y + h > Bottom() && !shown.empty()) break;
        // The top given is that of the whole band, gap included, so callers add gapAbove for each
        // band alike; for the first it then lands on Top().
        shown.emplace_back(int(b), y - (b == size_t(first_) ? band.gapAbove : 0));
        y += h;
    }
    return shown;
}

int PanelRowList::BandsShown() const {
    return std::max<int>(int(Visible().size()), 1);
}

void PanelRowList::Select(int row) {
    if (rows_.empty()) {
        selected_ = -1;
        return;
    }
    selected_ = std::clamp(row, 0, int(rows_.size()) - 1);
    // Its first band at the top when it is above, its last at the bottom when below.
    int firstBand = -1, lastBand = -1;
    for (size_t b = 0; b < bands_.size(); ++b)
        if (bands_[b].row == selected_) {
            if (firstBand < 0) firstBand = int(b);
            lastBand = int(b);
        }
    // A row with neither lines nor a picture has no band, so it can be selected but not scrolled
    // to.
    if (firstBand < 0) return;
    if (firstBand < first_) {
        first_ = firstBand;
        return;
    }
    // Moves down one band at a time and asks Visible again, because bands differ in height and the
    // new first one loses its gap. The stop at LastFirst ends the loop.
    while (first_ < LastFirst()) {
        auto shown = Visible();
        if (!shown.empty() && shown.back().first >= lastBand) break;
        ++first_;
    }
}

int PanelRowList::RowAt(int x, int y) const {
    if (x < kMargin || x >= width_ - kMargin) return -1;
    for (auto [b, top] : Visible()) {
        const Band& band = bands_[size_t(b)];
        // The gap between two rows belongs to neither, so a point there gives -1.
        if (y >= top + band.gapAbove && y < top + band.height) return band.row;
    }
    return -1;
}

void PanelRowList::Draw(Machine& m, Bitmap& picture) {
    Layout(m, picture.width, picture.height);
    CoverPicture(picture);
    for (auto [b, top] : Visible()) {
        const Band& band = bands_[size_t(b)];
        const PanelRow& row = rows_[size_t(band.row)];
        const int y0 = top + band.gapAbove;
        // Done per band, so a wrapped row is highlighted over those of its lines in view.
        if (band.row == selected_)
            BlendBox(picture,
                     {kMargin - 6, y0 - 3, width_ - kMargin, y0 + band.height - band.gapAbove},
                     0x6080C0, 96);
        int textLeft = kMargin;
        if (row.picture) {
            DrawPanelPicture(picture, *row.picture,
                             {kMargin, y0, kMargin + kPictureWidth, y0 + kPictureHeight});
            textLeft += kPictureWidth + kPictureGap;
        }
        int y = y0;
        const auto& laid = laid_[size_t(band.row)];
        for (int i = band.firstLine; i < band.firstLine + band.lineCount; ++i) {
            const LaidLine& line = laid[size_t(i)];
            if (line.font) DrawPanelText(picture, *line.font, line.text, textLeft, y, line.colour);
            y += line.height;
        }
    }
    // The scroll bar: where the shown bands lie among all of them.
    const int total = int(bands_.size());
    const int shown = int(Visible().size());
    if (total > shown && total > 0) {
        const int trackTop = Top(), trackH = Bottom() - Top();
        const int x = width_ - kMargin - kScrollBar;
        BlendBox(picture, {x, trackTop, x + kScrollBar, trackTop + trackH}, 0xFFFFFF, 48);
        // The products are taken in 64 bits so a long list cannot overflow them. With a track of
        // 432, 30 bands, 21 shown and first_ 9, the thumb starts 129 below the track's top and is
        // 302 tall.
        const int thumbTop = trackTop + int(int64_t(trackH) * first_ / total);
        const int thumbH = std::max(int(int64_t(trackH) * shown / total), 8);
        BlendBox(picture,
                 {x, thumbTop, x + kScrollBar, std::min(thumbTop + thumbH, trackTop + trackH)},
                 0xFFFFFF, 192);
    }
}

void PanelRowList::DrawKeysLine(Machine& m, Bitmap& picture, std::string_view keys,
                                uint32_t colour) {
    // The text ends kMargin above the picture's bottom; it stays clear of the list when the footer
    // set by SetFooter is at least the font's height.
    PanelFont* font = Font(m);
    if (!font || keys.empty()) return;
    DrawPanelText(picture, *font, keys, kMargin, picture.height - kMargin - font->metrics.height,
                  colour);
}
