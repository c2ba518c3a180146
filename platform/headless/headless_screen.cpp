#include "platform/headless/headless_screen.h"

#include <algorithm>

#include "platform/codec/png_writer.h"

namespace {
constexpr int kMaxSide = 16384;
}

bool HeadlessScreen::Open(bool fullScreen, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    open_ = true;
    fullScreen_ = fullScreen && !refuseFullScreen_;
    lost_ = false;
    pictureWidth_ = width;
    pictureHeight_ = height;
    displayWidth_ = fullScreen_ ? desktopWidth_ : width;
    displayHeight_ = fullScreen_ ? desktopHeight_ : height;
    display_.assign(size_t(displayWidth_) * size_t(displayHeight_) * 3, 0);
    return true;
}

void HeadlessScreen::Close() {
    open_ = false;
    fullScreen_ = false;
}

bool HeadlessScreen::SetFullScreen(bool on) {
    if (!open_) return false;
    return Open(on, pictureWidth_, pictureHeight_);
}

bool HeadlessScreen::Restore() {
    if (!lost_) return true;
    if (lostForGood_) return false;
    lost_ = false;
    return true;
}

void HeadlessScreen::LoseDevice(bool permanently) {
    lost_ = true;
    lostForGood_ = permanently;
}

bool HeadlessScreen::Present(const PictureView& picture, const ViewRect& view) {
    if (!open_) return true;
    if (lost_) return false;
    // The target area: the whole client area, or in full screen the largest
    // area of the picture's shape that fits the desktop, centred.
    int tw = displayWidth_, th = displayHeight_, ox = 0, oy = 0;
    if (fullScreen_) {
        if (int64_t(displayWidth_) * pictureHeight_ <= int64_t(displayHeight_) * pictureWidth_) {
            th = int(int64_t(displayWidth_) * pictureHeight_ / pictureWidth_);
        } else {
            tw = int(int64_t(displayHeight_) * pictureWidth_ / pictureHeight_);
        }
        ox = (displayWidth_ - tw) / 2;
        oy = (displayHeight_ - th) / 2;
    }
    std::fill(display_.begin(), display_.end(), 0);
    ++presents_;
    if (view.width <= 0 || view.height <= 0 || tw <= 0 || th <= 0 || !picture.pixels) return true;
    std::vector<int> column(static_cast<size_t>(tw));
    for (int x = 0; x < tw; ++x) column[size_t(x)] = view.x + int(int64_t(x) * view.width / tw);
    for (int y = 0; y < th; ++y) {
        int sy = view.y + int(int64_t(y) * view.height / th);
        uint8_t* out = display_.data() + (size_t(oy + y) * size_t(displayWidth_) + size_t(ox)) * 3;
        // Outside the picture the display stays black.
        if (sy < 0 || sy >= picture.height) continue;
        const uint8_t* row =
            picture.pixels + size_t(picture.height - 1 - sy) * size_t(picture.stride);
        for (int x = 0; x < tw; ++x, out += 3) {
            int sx = column[size_t(x)];
            if (sx < 0 || sx >= picture.width) continue;
            const uint8_t* p = row + size_t(sx) * 3;  // blue green red
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    }
    return true;
}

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

bool HeadlessScreen::TakeDueScreenshots(uint64_t elapsedMs) {
    bool ok = true;
    for (Shot& s : shots_) {
        if (s.taken || elapsedMs < s.atMs) continue;
        s.taken = true;
        ok = WriteScreenshot(s.path) && ok;
    }
    return ok;
}
