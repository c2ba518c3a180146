#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include "platform/win32_ids.h"

namespace {

// Floor division, so pointer positions in the letterbox bars stay outside the picture.
int FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return int(q);
}

}  // namespace

SdlVideo::SdlVideo() {
    // The picture is scaled by the engine itself; the renderer copies it 1:1.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Desktop full screen never changes the real display mode, and losing focus
    // must not minimise the game.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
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
    clientW = width;
    clientH = height;
    if (!window) {
        window = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_HIDDEN);
        if (!window) return false;
        if (onWindow) onWindow(window);
    } else {
        SDL_SetWindowTitle(window, titleUtf8.c_str());
        if (!fullScreen) SDL_SetWindowSize(window, width, height);
    }
    SDL_ShowWindow(window);
    // Typed text reaches the window as WM_CHAR from the start, as on Windows.
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!renderer) CreateRenderer();
    return true;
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
    if (window) SDL_GetWindowPosition(window, &x, &y);
}

bool SdlVideo::OuterRect(WindowRect& out) const {
    if (!window) return false;
    int cx = 0, cy = 0, w = clientW, h = clientH;
    if (fullScreen) {
        // Where full screen places the window: its client area at the origin.
        w = pictureW;
        h = pictureH;
    } else {
        ClientOrigin(cx, cy);
        SDL_GetWindowSize(window, &w, &h);
    }
    out.left = cx - win32::SM_CXDLGFRAME;
    out.top = cy - win32::SM_CYCAPTION - win32::SM_CYDLGFRAME;
    out.right = cx + w + win32::SM_CXDLGFRAME;
    out.bottom = cy + h + win32::SM_CYDLGFRAME;
    return true;
}

void SdlVideo::WindowToPicture(int wx, int wy, int& px, int& py) const {
    if (dest.w <= 0 || dest.h <= 0) {
        px = wx;
        py = wy;
        return;
    }
    px = FloorDiv(int64_t(wx - dest.x) * pictureW, dest.w);
    py = FloorDiv(int64_t(wy - dest.y) * pictureH, dest.h);
}

void SdlVideo::PictureToWindow(int px, int py, int& wx, int& wy) const {
    if (pictureW <= 0 || pictureH <= 0 || dest.w <= 0 || dest.h <= 0) {
        wx = px;
        wy = py;
        return;
    }
    // The first window pixel whose picture coordinate is (px, py).
    wx = dest.x - FloorDiv(-int64_t(px) * dest.w, pictureW);
    wy = dest.y - FloorDiv(-int64_t(py) * dest.h, pictureH);
}
