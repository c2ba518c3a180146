#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {
constexpr int kFrameLeft = win32::SM_CXDLGFRAME;
constexpr int kFrameTop = win32::SM_CYCAPTION + win32::SM_CYDLGFRAME;
}  // namespace

SdlWindow::~SdlWindow() {
    if (video_->liveId != id_) return;
    // DestroyWindow: no further messages reach the old procedure.
    video_->liveId = 0;
    video_->proc = nullptr;
    video_->HideWindow();
    if (video_->onDestroyed) video_->onDestroyed();
}

void SdlWindow::SetTitle(std::string_view titleBytes, int codepage) {
    if (!Live()) return;
    std::string title = ToUtf8(titleBytes, codepage);
    // The log keeps the game's own title; the window manager is shown its name.
    SDL_SetWindowTitle(video_->window, video_->ShownTitle(title).c_str());
    if (video_->replayLog) video_->replayLog->Record("title", {{"text", title}});
}

void SdlWindow::MoveTo(int x, int y) {
    if (Live() && video_->replayLog) video_->replayLog->Record("window_move", {{"x", x}, {"y", y}});
    // A full-screen window covers the screen wherever the engine puts it; a
    // window the player placed in an earlier run stays where they put it
    // instead of being centred before the first picture.
    if (Live() && !video_->fullScreen && !video_->startPositioned)
        video_->MoveClientTo(x + kFrameLeft, y + kFrameTop);
}

bool SdlWindow::GetRect(WindowRect& out) {
    return Live() && video_->OuterRect(out);
}

void SdlWindow::WarpPointer(int screenX, int screenY) {
    if (!Live()) return;
    if (video_->onWarp) {
        video_->onWarp(screenX, screenY);
        return;
    }
    int wx = 0, wy = 0, cx = 0, cy = 0;
    if (!video_->fullScreen) video_->ClientOrigin(cx, cy);
    video_->Layout();
    video_->PictureToWindow(screenX - cx, screenY - cy, wx, wy);
    SDL_WarpMouseInWindow(video_->window, wx, wy);
}

void SdlWindow::SetCursor(CursorShape shape) {
    if (!Live()) return;
    bool wait = shape == CursorShape::Wait;
    if (video_->replayLog)
        video_->replayLog->Record("cursor", {{"shape", wait ? "wait" : "arrow"}});
    SDL_Cursor* c = wait ? video_->wait : video_->arrow;
    if (c) SDL_SetCursor(c);
    video_->waitShown = wait;
}

void SdlWindow::Raise() {
    if (!Live()) return;
    SDL_RestoreWindow(video_->window);
    SDL_RaiseWindow(video_->window);
}
