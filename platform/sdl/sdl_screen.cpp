#include "platform/sdl/sdl_screen.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/sdl_preedit.h"
#include "platform/shared/present_rows.h"

namespace {

constexpr int kMaxSide = 16384;

}  // namespace

bool SdlScreen::RealDesktop(int& w, int& h, int& depth) const {
    SDL_DisplayMode mode;
    int index = video_->window ? SDL_GetWindowDisplayIndex(video_->window) : 0;
    if (!video_->ready || SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0)
        return false;
    w = mode.w;
    h = mode.h;
    // A desktop of four bytes a pixel is what Windows calls 32 bits.
    depth = SDL_BYTESPERPIXEL(mode.format) * 8;
    return true;
}

int SdlScreen::DesktopWidth() {
    int w = 0, h = 0, d = 0;
    if (virtualWidth_ > 0) return virtualWidth_;
    return RealDesktop(w, h, d) ? w : 0;
}

int SdlScreen::DesktopHeight() {
    int w = 0, h = 0, d = 0;
    if (virtualHeight_ > 0) return virtualHeight_;
    return RealDesktop(w, h, d) ? h : 0;
}

int SdlScreen::DesktopDepth() {
    int w = 0, h = 0, d = 0;
    if (virtualDepth_ > 0) return virtualDepth_;
    return RealDesktop(w, h, d) ? d : 0;
}

bool SdlScreen::SetVirtualDepth(int bits) {
    if (bits != 16 && bits != 24 && bits != 32) return false;
    virtualDepth_ = bits;
    return true;
}

bool SdlScreen::SetVirtualResolution(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    int w = 0, h = 0, d = 0;
    if (!RealDesktop(w, h, d)) return false;
    bool listed = false;
    int index = video_->window ? std::max(0, SDL_GetWindowDisplayIndex(video_->window)) : 0;
    for (int i = 0, n = SDL_GetNumDisplayModes(index); i < n && !listed; ++i) {
        SDL_DisplayMode mode;
        listed = SDL_GetDisplayMode(index, i, &mode) == 0 && mode.w == width && mode.h == height;
    }
    if (!listed && (width > w || height > h)) return false;
    virtualWidth_ = width;
    virtualHeight_ = height;
    video_->virtualW = width;
    video_->virtualH = height;
    if (IsFullScreen()) SDL_RenderClear(video_->renderer);
    return true;
}

bool SdlScreen::Open(bool fullScreen, int width, int height) {
    SdlVideo& v = *video_;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (!v.window || (!v.renderer && !v.CreateRenderer())) return false;
    if (v.startFullScreen) {
        fullScreen = *v.startFullScreen;
        v.startFullScreen.reset();
    }
    bool full = false;
    if (fullScreen) {
        // Desktop full screen; a system that refuses it leaves the display windowed.
        full = SDL_SetWindowFullscreen(v.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    if (!full) SDL_SetWindowFullscreen(v.window, 0);
    v.displayOpen = true;
    v.fullScreen = full;
    v.pictureW = width;
    v.pictureH = height;
    v.dest = {0, 0, width, height};
    v.Layout();
    if (keepLastFrame_ && !full) {
        // Until the first presentation the display shows black, as the headless one does.
        lastW_ = width;
        lastH_ = height;
        lastFrame_.assign(size_t(width) * size_t(height) * 3, 0);
    }
    return true;
}

void SdlScreen::Close() {
    SdlVideo& v = *video_;
    if (v.window && v.fullScreen) SDL_SetWindowFullscreen(v.window, 0);
    v.displayOpen = false;
    v.fullScreen = false;
}

bool SdlScreen::SetFullScreen(bool on) {
    if (!video_->displayOpen) return false;
    return Open(on, video_->pictureW, video_->pictureH);
}

bool SdlScreen::Restore() {
    SdlVideo& v = *video_;
    if (!v.lost) return true;
    // The device reset took the renderer's contents: make it and the texture
    // again. No renderer at all means the display is gone for good.
    if (!v.CreateRenderer()) return false;
    v.lost = false;
    return true;
}

bool SdlScreen::EnsureTexture(int w, int h) {
    SdlVideo& v = *video_;
    if (v.texture && v.textureW == w && v.textureH == h) return true;
    if (v.texture) SDL_DestroyTexture(v.texture);
    kept_ = false;
    v.texture =
        SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    v.textureW = v.texture ? w : 0;
    v.textureH = v.texture ? h : 0;
    return v.texture != nullptr;
}

bool SdlScreen::Present(const PictureView& picture, const ViewRect& view) {
    return Show(picture, view, nullptr);
}

bool SdlScreen::PresentChanged(const PictureView& picture, const ViewRect& view,
                               const PictureRect& changed) {
    return Show(picture, view, &changed);
}

void SdlScreen::Convert(const PictureView& picture, const ViewRect& view, int tw, int th,
                        const DisplayArea& a, uint32_t* out, int outPitch) {
    // Nearest neighbour by the same rule as the headless display, so both
    // backends show the same pixels; outside the picture stays black. 1:1
    // across, each row is one run of the picture's row.
    const bool oneToOne = tw == view.width;
    for (int y = a.y0; y < a.y1; ++y) {
        uint32_t* o = out + size_t(y - a.y0) * size_t(outPitch);
        std::fill(o, o + (a.x1 - a.x0), 0xFF000000u);
        const int sy = SourceOf(y, view.y, view.height, th);
        if (sy < 0 || sy >= picture.height) continue;
        const uint8_t* row =
            picture.pixels + size_t(picture.height - 1 - sy) * size_t(picture.stride);
        if (oneToOne) {
            const int x0 = std::max(a.x0, -view.x), x1 = std::min(a.x1, picture.width - view.x);
            if (x1 > x0) BgrToArgbRow(o + (x0 - a.x0), row + size_t(view.x + x0) * 3, x1 - x0);
            continue;
        }
        for (int x = a.x0; x < a.x1; ++x) {
            const int sx = SourceOf(x, view.x, view.width, tw);
            if (sx < 0 || sx >= picture.width) continue;
            const uint8_t* p = row + size_t(sx) * 3;  // blue green red
            o[x - a.x0] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
}

bool SdlScreen::Show(const PictureView& picture, const ViewRect& view, const PictureRect* changed) {
    SdlVideo& v = *video_;
    if (!v.displayOpen) return true;
    if (v.lost || !v.renderer) return false;

    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(v.renderer, &outW, &outH) != 0 || !v.Layout()) return false;
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
    // The texture holds the display at its own size, converted by the same
    // rule as the headless display; the renderer scales it into the window.
    const int tw = v.pictureW, th = v.pictureH;
    if (tw > 0 && th > 0 && view.width > 0 && view.height > 0 && picture.pixels &&
        EnsureTexture(tw, th)) {
        // The texture keeps the last picture: a change uploads only its own
        // area unless the texture, the view or the picture's size is new.
        const bool same = changed && kept_ && view.x == keptView_.x && view.y == keptView_.y &&
                          view.width == keptView_.width && view.height == keptView_.height &&
                          picture.width == keptPictureWidth_ &&
                          picture.height == keptPictureHeight_;
        const DisplayArea a =
            same ? ChangedArea(*changed, view, tw, th) : DisplayArea{0, tw, 0, th};
        shown_.resize(size_t(tw) * size_t(th));
        if (!a.Empty()) {
            const int w = a.x1 - a.x0, h = a.y1 - a.y0;
            uint32_t* at = shown_.data() + size_t(a.y0) * size_t(tw) + size_t(a.x0);
            Convert(picture, view, tw, th, a, at, tw);
            SDL_Rect area{a.x0, a.y0, w, h};
            SDL_UpdateTexture(v.texture, &area, at, tw * 4);
        }
        kept_ = true;
        keptView_ = view;
        keptPictureWidth_ = picture.width;
        keptPictureHeight_ = picture.height;
        SDL_SetTextureScaleMode(v.texture, v.DrawnFilter() == ScaleFilter::Smooth
                                               ? SDL_ScaleModeLinear
                                               : SDL_ScaleModeNearest);
        SDL_Rect dst{v.dest.x, v.dest.y, v.dest.w, v.dest.h};
        SDL_RenderCopy(v.renderer, v.texture, nullptr, &dst);
    }
    if (v.preedit) v.preedit->Draw(v);
    if (keepLastFrame_) {
        // What the player sees: the whole drawable, bars included.
        SDL_Rect area{0, 0, outW, outH};
        lastFrame_.assign(size_t(area.w) * size_t(area.h) * 3, 0);
        if (area.w > 0 && area.h > 0 &&
            SDL_RenderReadPixels(v.renderer, &area, SDL_PIXELFORMAT_RGB24, lastFrame_.data(),
                                 area.w * 3) == 0) {
            lastW_ = area.w;
            lastH_ = area.h;
        } else {
            lastW_ = lastH_ = 0;
        }
    }
    SDL_RenderPresent(v.renderer);
    // The game's start-up placement is over: its later moves are its own.
    v.PlaceAsSaved();
    v.startPositioned = false;
    return true;
}

bool SdlScreen::PictureRgb(int& w, int& h, std::vector<uint8_t>& rgb) const {
    const SdlVideo& v = *video_;
    if (!kept_ || v.pictureW <= 0 || v.pictureH <= 0 ||
        shown_.size() != size_t(v.pictureW) * size_t(v.pictureH))
        return false;
    w = v.pictureW;
    h = v.pictureH;
    rgb.resize(shown_.size() * 3);
    for (size_t i = 0; i < shown_.size(); ++i) {
        rgb[i * 3] = uint8_t(shown_[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(shown_[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(shown_[i]);
    }
    return true;
}
