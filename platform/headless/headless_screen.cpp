/*
 * Draws presented pictures into an RGB buffer in memory, which screenshots are then written from.
 * Open fixes the picture size and allocates the buffer; Present works out the target area, clears
 * what may not be covered and converts the whole view. PresentChanged converts only the changed
 * part, relying on the column table and view that the last full Present left behind. The flag
 * kept_ says whether that state still matches the buffer, so whatever blanks, resizes or loses the
 * display has to clear it.
 */
#include "platform/headless/headless_screen.h"

#include <algorithm>

#include "platform/codec/png_writer.h"
#include "platform/shared/present_rows.h"

namespace {
// Bounds the buffer as well as the sides: 16384 x 16384 x 3 is 805306368 bytes, which fits even a
// 32-bit size_t.
constexpr int kMaxSide = 16384;
}

// A refused full screen still opens, as a window, and returns true; IsFullScreen tells the caller
// which one it got. The new display is black until the next Present.
bool HeadlessScreen::Open(bool fullScreen, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    open_ = true;
    kept_ = false;
    fullScreen_ = fullScreen && !refuseFullScreen_;
    lost_ = false;
    pictureWidth_ = width;
    pictureHeight_ = height;
    displayWidth_ = fullScreen_ ? desktopWidth_ : width;
    displayHeight_ = fullScreen_ ? desktopHeight_ : height;
    display_.assign(size_t(displayWidth_) * size_t(displayHeight_) * 3, 0);
    return true;
}

// The buffer and its size stay, so a screenshot can still be written after closing.
void HeadlessScreen::Close() {
    open_ = false;
    fullScreen_ = false;
}

bool HeadlessScreen::SetFullScreen(bool on) {
    if (!open_) return false;
    // Reopening allocates a black display of the new size and clears kept_, so the next
    // presentation is a full one.
    return Open(on, pictureWidth_, pictureHeight_);
}

bool HeadlessScreen::Restore() {
    if (!lost_) return true;
    if (lostForGood_) return false;
    lost_ = false;
    kept_ = false;
    return true;
}

void HeadlessScreen::LoseDevice(bool permanently) {
    lost_ = true;
    kept_ = false;
    lostForGood_ = permanently;
}

HeadlessScreen::Target HeadlessScreen::TargetArea() const {
    // The whole client area, or in full screen the largest area of the
    // picture's shape that fits the desktop, centred.
    Target t{displayWidth_, displayHeight_, 0, 0};
    if (fullScreen_) {
        // Compares the two shapes by cross-multiplying in 64 bits, which avoids rounding and
        // overflow. A 640 x 480 picture on a 1920 x 1080 desktop gives 921600 > 691200, so the
        // height limits: w = 1080 * 640 / 480 = 1440, and x = (1920 - 1440) / 2 = 240.
        if (int64_t(displayWidth_) * pictureHeight_ <= int64_t(displayHeight_) * pictureWidth_) {
            t.h = int(int64_t(displayWidth_) * pictureHeight_ / pictureWidth_);
        } else {
            t.w = int(int64_t(displayHeight_) * pictureWidth_ / pictureHeight_);
        }
        t.x = (displayWidth_ - t.w) / 2;
        t.y = (displayHeight_ - t.h) / 2;
    }
    return t;
}

bool HeadlessScreen::Present(const PictureView& picture, const ViewRect& view) {
    // A closed screen reports success, because false here means a lost device.
    if (!open_) return true;
    if (lost_) return false;
    const Target t = TargetArea();
    ++presents_;
    // Cleared before drawing, so a presentation that draws nothing leaves no state for
    // PresentChanged to build on.
    kept_ = false;
    const bool drawn = view.width > 0 && view.height > 0 && t.w > 0 && t.h > 0 && picture.pixels;
    // Outside the picture the display stays black; a view inside the picture
    // that fills the whole display leaves nothing to clear.
    const bool covers = drawn && t.x == 0 && t.y == 0 && t.w == displayWidth_ &&
                        t.h == displayHeight_ && view.x >= 0 && view.y >= 0 &&
                        view.x + view.width <= picture.width &&
                        view.y + view.height <= picture.height;
    if (!covers) std::fill(display_.begin(), display_.end(), 0);
    if (!drawn) return true;
    // At equal widths Convert copies runs and never reads the table, so it is built only for a
    // stretched view.
    if (t.w != view.width) {
        columns_.resize(size_t(t.w));
        for (int x = 0; x < t.w; ++x) columns_[size_t(x)] = SourceOf(x, view.x, view.width, t.w);
    }
    Convert(picture, view, t, DisplayArea{0, t.w, 0, t.h});
    kept_ = true;
    keptView_ = view;
    keptPictureWidth_ = picture.width;
    keptPictureHeight_ = picture.height;
    return true;
}

bool HeadlessScreen::PresentChanged(const PictureView& picture, const ViewRect& view,
                                    const PictureRect& changed) {
    if (!open_) return true;
    if (lost_) return false;
    const bool sameView = view.x == keptView_.x && view.y == keptView_.y &&
                          view.width == keptView_.width && view.height == keptView_.height;
    // The target area needs no comparison here: Open and SetVirtualResolution, which can change
    // it, both clear kept_.
    if (!kept_ || !sameView || picture.width != keptPictureWidth_ ||
        picture.height != keptPictureHeight_ || !picture.pixels)
        return Present(picture, view);
    // Counted only after the fallback above, since Present does its own counting.
    ++presents_;
    const Target t = TargetArea();
    const DisplayArea a = ChangedArea(changed, view, t.w, t.h);
    if (!a.Empty()) Convert(picture, view, t, a);
    return true;
}

void HeadlessScreen::Convert(const PictureView& picture, const ViewRect& view, const Target& t,
                             const DisplayArea& a) {
    // 1:1 across, a row of the area is one run of the picture's row; otherwise
    // the column table of the last full presentation says where each comes from.
    const bool oneToOne = t.w == view.width;
    int x0 = a.x0, x1 = a.x1;
    if (oneToOne) {
        // Clips the run to the picture, since a whole run is copied without a test per pixel. With
        // view.x = -10 it starts at column 10; with view.x = 600 in a 640-wide picture it ends at
        // column 40.
        x0 = std::max(x0, -view.x);
        x1 = std::min(x1, picture.width - view.x);
    }
    for (int y = a.y0; y < a.y1; ++y) {
        const int sy = SourceOf(y, view.y, view.height, t.h);
        // Outside the picture the display stays black.
        if (sy < 0 || sy >= picture.height) continue;
        // The picture's rows are stored bottom-up, so in a picture 480 high, source row 0 is
        // stored row 479.
        const uint8_t* row =
            picture.pixels + size_t(picture.height - 1 - sy) * size_t(picture.stride);
        uint8_t* out =
            display_.data() + (size_t(t.y + y) * size_t(displayWidth_) + size_t(t.x)) * 3;
        if (oneToOne) {
            if (x1 > x0) BgrToRgbRow(out + size_t(x0) * 3, row + size_t(view.x + x0) * 3, x1 - x0);
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const int sx = columns_[size_t(x)];
            if (sx < 0 || sx >= picture.width) continue;
            const uint8_t* p = row + size_t(sx) * 3;  // blue green red
            uint8_t* o = out + size_t(x) * 3;
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
        }
    }
}

// Changes only the depth that is reported and logged; the buffer stays at 8 bits per channel.
bool HeadlessScreen::SetVirtualDepth(int bits) {
    if (bits != 16 && bits != 24 && bits != 32) return false;
    desktopDepth_ = bits;
    LogMode();
    return true;
}

bool HeadlessScreen::SetVirtualResolution(int width, int height) {
    if (width <= 0 || height <= 0 || width > kRealDesktopWidth || height > kRealDesktopHeight)
        return false;
    desktopWidth_ = width;
    desktopHeight_ = height;
    // A full-screen display follows the desktop it covers.
    if (open_ && fullScreen_) {
        displayWidth_ = width;
        displayHeight_ = height;
        display_.assign(size_t(width) * size_t(height) * 3, 0);
        // The buffer was just blanked, so converting only a changed area would leave the rest
        // black.
        kept_ = false;
    }
    LogMode();
    return true;
}

void HeadlessScreen::LogMode() {
    if (log_)
        log_->Record(
            "display_mode",
            {{"width", desktopWidth_}, {"height", desktopHeight_}, {"depth", desktopDepth_}});
}

bool HeadlessScreen::WriteScreenshot(const std::string& path) const {
    if (displayWidth_ <= 0 || displayHeight_ <= 0) return false;
    return WritePng(path, displayWidth_, displayHeight_, display_.data());
}

void HeadlessScreen::ScheduleScreenshot(uint64_t atMs, std::string path) {
    shots_.push_back({atMs, std::move(path), false});
}

std::vector<std::string> HeadlessScreen::TakeDueScreenshots(uint64_t elapsedMs) {
    std::vector<std::string> failed;
    for (Shot& s : shots_) {
        if (s.taken || elapsedMs < s.atMs) continue;
        // Marked before writing, so a shot that fails is reported once and not tried again. A shot
        // set for 500 ms, with frames ending at 480 and 512, is written at 512.
        s.taken = true;
        if (!WriteScreenshot(s.path)) failed.push_back(s.path);
    }
    return failed;
}
