#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include <algorithm>

#include "platform/win32_ids.h"

SdlVideo::SdlVideo() {
    // The picture is scaled by the engine itself; the renderer copies it 1:1.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Desktop full screen never changes the real display mode, and losing focus
    // must not minimise the game.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // On Windows the window is sized in real pixels on every monitor (per-monitor
    // DPI awareness), so a scaled desktop never blurs the picture a second time.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    ready = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (ready) {
        arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    }
}

SdlVideo::~SdlVideo() {
    DestroyRenderer();
    if (window) SDL_DestroyWindow(window);
    if (arrow) SDL_FreeCursor(arrow);
    if (wait) SDL_FreeCursor(wait);
    if (ready) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlVideo::ShowWindow(int width, int height, const std::string& titleUtf8) {
    if (!ready || width <= 0 || height <= 0) return false;
    const int oldW = clientW, oldH = clientH;
    clientW = width;
    clientH = height;
    if (!window) {
        int w = startW, h = startH;
        if (w <= 0 || h <= 0) {
            int scale = startScale;
            SDL_Rect usable;
            if (scale <= 0)
                scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                            ? InitialScale(width, height, usable.w, usable.h)
                            : 1;
            w = width * scale;
            h = height * scale;
        }
        int x = startPositioned ? startX : int(SDL_WINDOWPOS_CENTERED);
        int y = startPositioned ? startY : int(SDL_WINDOWPOS_CENTERED);
        window =
            SDL_CreateWindow(titleUtf8.c_str(), x, y, w, h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return false;
        if (onWindow) onWindow(window);
    } else {
        SDL_SetWindowTitle(window, titleUtf8.c_str());
        // A new client size keeps the window's scale.
        if (!fullScreen && (oldW != width || oldH != height)) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            int scale = oldW > 0 ? std::max(1, w / oldW) : 1;
            SDL_SetWindowSize(window, width * scale, height * scale);
        }
    }
    SDL_ShowWindow(window);
    // Typed text reaches the window as WM_CHAR from the start, as on Windows.
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!renderer) CreateRenderer();
    return true;
}

void SdlVideo::PlaceAsSaved() {
    if (!window || !startPositioned || fullScreen) return;
    // The saved place is the client area's. A window manager puts a new
    // window's frame where it was asked for, so the client area would land a
    // title bar lower at every start. Once the window is mapped SDL knows the
    // frame and moves the client area itself.
    int top = 0, left = 0, bottom = 0, right = 0, x = 0, y = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    SDL_GetWindowPosition(window, &x, &y);
    if (x != startX || y != startY) SDL_SetWindowPosition(window, startX, startY);
}

void SdlVideo::HideWindow() {
    if (window) SDL_HideWindow(window);
}

bool SdlVideo::CreateRenderer() {
    if (!window) return false;
    DestroyRenderer();
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    return true;
}

void SdlVideo::DestroyRenderer() {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    textureW = textureH = 0;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
}

void SdlVideo::ClientOrigin(int& x, int& y) const {
    x = y = 0;
    if (!window) return;
    // The game's client area sits at the middle of a window scaled around it,
    // so the game's centring puts the real window's middle where it meant.
    int w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    x += (w - clientW) / 2;
    y += (h - clientH) / 2;
}

void SdlVideo::MoveClientTo(int x, int y) {
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetWindowPosition(window, x - (w - clientW) / 2, y - (h - clientH) / 2);
}

bool SdlVideo::OuterRect(WindowRect& out) const {
    if (!window) return false;
    // The game's own client size whatever the window's scale: the scripts
    // place things by it.
    int cx = 0, cy = 0, w = clientW, h = clientH;
    if (fullScreen) {
        // Where full screen places the window: its client area at the origin.
        w = pictureW;
        h = pictureH;
    } else {
        ClientOrigin(cx, cy);
    }
    out.left = cx - win32::SM_CXDLGFRAME;
    out.top = cy - win32::SM_CYCAPTION - win32::SM_CYDLGFRAME;
    out.right = cx + w + win32::SM_CXDLGFRAME;
    out.bottom = cy + h + win32::SM_CYDLGFRAME;
    return true;
}

void SdlVideo::WindowToPicture(int wx, int wy, int& px, int& py) const {
    PicturePoint p = transform.WindowToPicture(wx, wy);
    px = p.x;
    py = p.y;
}

void SdlVideo::PictureToWindow(int px, int py, int& wx, int& wy) const {
    PicturePoint w = transform.PictureToWindow(px, py);
    wx = w.x;
    wy = w.y;
}

void SdlVideo::WindowSize(int& w, int& h) const {
    w = h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
}

void SdlVideo::WindowPosition(int& x, int& y) const {
    x = y = 0;
    if (window) SDL_GetWindowPosition(window, &x, &y);
}

std::string SdlVideo::ShownTitle(std::string utf8) const {
    return utf8 == kDefaultWindowTitle && !fallbackTitleUtf8.empty() ? fallbackTitleUtf8 : utf8;
}

std::string SdlVideo::TitleUtf8() const {
    const char* title = window ? SDL_GetWindowTitle(window) : nullptr;
    return title ? title : "";
}

bool SdlVideo::Layout() {
    if (!renderer || !window) return false;
    int outW = 0, outH = 0, winW = 0, winH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) return false;
    SDL_GetWindowSize(window, &winW, &winH);
    ScaledRect bounds{0, 0, outW, outH};
    if (fullScreen && virtualW > 0 && virtualH > 0) {
        // The requested display mode's screen, as the real desktop shows it.
        bounds = PlacePicture(ScaleMode::Fit, bounds, virtualW, virtualH);
    }
    ScaledRect d = PlacePicture(scaleMode, bounds, pictureW, pictureH);
    dest = {d.x, d.y, d.w, d.h};
    transform = PictureTransform(d, pictureW, pictureH, outW, outH, winW > 0 ? winW : outW,
                                 winH > 0 ? winH : outH);
    return true;
}

ScaleFilter SdlVideo::DrawnFilter() const {
    return FilterFor(filter, {dest.x, dest.y, dest.w, dest.h}, pictureW, pictureH);
}
