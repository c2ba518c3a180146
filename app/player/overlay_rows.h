#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/player/overlay_drawing.h"

struct Machine;

// One row of a panel's list: lines of text in the game's fonts, and a small
// picture beside them (a snapshot's thumbnail) or none (a backlog entry).
struct PanelRow {
    struct Line {
        std::string text;  // the game's bytes
        uint8_t fontSlot = 0;
        uint32_t colour = 0xFFFFFF;
    };
    std::vector<Line> lines;
    std::shared_ptr<const PanelPicture> picture;
};

// A scrollable list of rows on a ground that covers the picture, the panel both the
// backlog and the slot menu draw. It scrolls by bands: a row with a picture
// is one band, a row without one gives a band per line (after wrapping), so
// a long backlog entry scrolls a line at a time.
class PanelRowList {
public:
    static constexpr int kMargin = 24;  // around the list, in picture pixels
    static constexpr int kRowGap = 10;  // between two rows

    void SetRows(std::vector<PanelRow> rows);
    size_t RowCount() const { return rows_.size(); }
    // Lays the rows out for a picture of this size (again when it changes).
    void Layout(Machine& m, int width, int height);
    // The ground, the visible bands, the selected row framed, a scroll bar.
    void Draw(Machine& m, Bitmap& picture);
    // A panel's line of keys, on the line kept free below the list.
    void DrawKeysLine(Machine& m, Bitmap& picture, std::string_view keys, uint32_t colour);

    // The first band shown, and the largest first band that still fills the list.
    int First() const { return first_; }
    int LastFirst() const;
    // False when the list did not move (it is at that end already).
    bool ScrollBy(int bands);
    void ScrollToEnd() { first_ = LastFirst(); }
    // Bands that fit the list from the first shown (at least 1).
    int BandsShown() const;

    // The selected row (-1: none); moving keeps it in view.
    int Selected() const { return selected_; }
    void Select(int row);
    // The row under picture point (x, y); -1 when none.
    int RowAt(int x, int y) const;
    // Pixels kept free below the list (a panel's key line), 0 by default.
    void SetFooter(int pixels) { footer_ = pixels; }
    // Slot 0's panel font (null when the game has none): for a panel's own lines.
    PanelFont* Font(Machine& m) { return fonts_.Of(m, 0); }

private:
    struct Band {
        int row = 0;
        int firstLine = 0, lineCount = 0;  // of the row's laid-out lines
        int height = 0;                    // with the gap above it
        int gapAbove = 0;
    };
    struct LaidLine {
        std::string text;
        PanelFont* font = nullptr;
        uint32_t colour = 0;
        int height = 0;
    };
    int Top() const { return kMargin; }
    int Bottom() const { return height_ - kMargin - footer_; }
    // The bands shown from `first_`, with their tops.
    std::vector<std::pair<int, int>> Visible() const;

    std::vector<PanelRow> rows_;
    std::vector<std::vector<LaidLine>> laid_;  // per row
    std::vector<Band> bands_;
    PanelFonts fonts_;
    int width_ = 0, height_ = 0;
    int footer_ = 0;
    int first_ = 0;
    int selected_ = -1;
    bool laidOut_ = false;
};
