/*
 * Opens, places and closes the display, switches it between window and full screen, and hands
 * finished bitmaps to the platform screen. The device held in GfxState carries the mode, size and
 * view rectangle; OpenGraphics creates it, OpenDisplay fills it in and the presenting calls read
 * it. Code that talks to the screen mostly fetches the device through Usable, so a missing or
 * failed screen turns those calls into early returns. CloseGraphics drops the device, and only
 * then can OpenGraphics run again.
 */
#include "gfx/display.h"
#include "gfx/present.h"

#include <algorithm>

#include "gfx/bitmap_slots.h"
#include "gfx/gfx_state.h"

namespace {

DisplayDevice* Usable(Machine& m) {
    DisplayDevice* d = Gfx(m).display.get();
    return d && d->usable && m.platform.screen ? d : nullptr;
}

// Leaves surfacesLost and fullScreenFlag as they are.
void ResetPictureState(GfxState& g) {
    g.imageArchives.clear();
    g.slots.clear();
    g.layerCount = 0;
    g.presentState = kPresentNone;
    g.dirty.Clear();
    g.runningWipe = -1;
}

}  // namespace

bool OpenGraphics(Machine& m, bool fullScreen, int width, int height, uint8_t imageArchiveCount,
                  uint8_t bitmapSlotCount) {
    GfxState& g = Gfx(m);
    if (g.display) return false;
    g.display = std::make_unique<DisplayDevice>();
    // Without a screen the device is as one whose creation failed.
    g.display->usable = m.platform.screen != nullptr;
    ResetPictureState(g);
    // On failure the device stays in place and the slot tables stay empty, so a second
    // OpenGraphics returns false until CloseGraphics has run.
    if (!OpenDisplay(m, fullScreen, uint16_t(width), uint16_t(height))) return false;
    CreateSlotTables(g, imageArchiveCount, bitmapSlotCount);
    return true;
}

void ReopenGraphicsOnDisplay(Machine& m, uint8_t imageArchiveCount, uint8_t bitmapSlotCount) {
    GfxState& g = Gfx(m);
    // Runs while the archives and slots are still listed; ResetPictureState then clears both
    // lists.
    DestroySlotTables(g);
    ResetPictureState(g);
    CreateSlotTables(g, imageArchiveCount, bitmapSlotCount);
}

void CloseGraphics(Machine& m) {
    GfxState& g = Gfx(m);
    DestroySlotTables(g);
    if (g.display) {
        // Must precede the reset, because CloseSurfaces reads the device's mode to decide whether
        // the screen is open.
        CloseSurfaces(m);
        g.display.reset();
    }
}

bool OpenDisplay(Machine& m, bool fullScreen, uint16_t width, uint16_t height) {
    DisplayDevice* d = Usable(m);
    if (!d) return false;
    CloseSurfaces(m);
    d->mode = fullScreen ? 1 : 0;
    PlaceWindow(m);
    d->width = width;
    d->height = height;
    // Each opening, a mode switch included, shows the whole picture again and drops an earlier
    // view rectangle.
    d->view = {0, 0, width, height};
    Screen& screen = *m.platform.screen;
    bool opened = screen.Open(fullScreen, width, height);
    // A full-screen mode the system refuses leaves the display windowed,
    // silently; a player who started the desktop in the other mode has it.
    // Either way the mode the scripts read is the one shown.
    if (opened) d->mode = screen.IsFullScreen() ? 1 : 0;
    if (!opened && fullScreen && screen.Open(false, width, height)) {
        opened = true;
        d->mode = 0;
    }
    if (!opened) {
        m.Say("the display cannot show a " + std::to_string(width) + "x" + std::to_string(height) +
              " picture " + (fullScreen ? "in full screen or in a window" : "in a window") +
              ": the window's renderer could not be made; the game runs without a picture");
        // The original released DirectDraw here; the display stays dead.
        d->usable = false;
        // IsFullScreen reads the mode without checking usable, so a dead display has to hold -1
        // here.
        d->mode = -1;
        return false;
    }
    d->offscreenPath = true;
    // Placed a second time because the size, and after a fallback the mode, differ from what the
    // first call saw.
    PlaceWindow(m);
    return true;
}

void CloseSurfaces(Machine& m) {
    DisplayDevice* d = Usable(m);
    if (!d) return;
    // The mode check keeps Close from being called twice for one opening.
    if (d->mode >= 0) m.platform.screen->Close();
    d->mode = -1;
}

void PlaceWindow(Machine& m) {
    GfxState& g = Gfx(m);
    DisplayDevice* d = g.display.get();
    if (!d) return;
    if (d->mode == 1) {
        // The window keeps the outer size of a framed window with a caption,
        // so this puts its client area at the screen's origin.
        d->windowX = -win32::SM_CXDLGFRAME;
        d->windowY = -(win32::SM_CYDLGFRAME + win32::SM_CYCAPTION);
    } else {
        int desktopW = m.platform.screen ? m.platform.screen->DesktopWidth() : 0;
        int desktopH = m.platform.screen ? m.platform.screen->DesktopHeight() : 0;
        // A picture 800 wide on a desktop 1920 wide gives 560; one larger than the desktop gives a
        // negative position.
        d->windowX = (desktopW - d->width) / 2;
        d->windowY = (desktopH - d->height) / 2;
    }
    if (m.window.handle) m.window.handle->MoveTo(d->windowX, d->windowY);
}

// True means the display opened again, not which mode it got, since OpenDisplay can fall back to a
// window. False also covers a display already in the wanted mode.
bool ToggleFullScreen(Machine& m, bool wantFullScreen) {
    DisplayDevice* d = Usable(m);
    if (!d || (d->mode == 1) == wantFullScreen) return false;
    if (OpenDisplay(m, d->mode == 0, d->width, d->height)) return true;
    // Neither mode could be reopened: the display is lost, so the next frame
    // stops the engine instead of running on without a picture.
    GfxState& g = Gfx(m);
    g.surfacesLost = 1;
    g.presentState = kPresentFull;
    return false;
}

void SetDeviceViewRect(DisplayDevice& d, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    const uint16_t W = d.width, H = d.height;
    // Without this, W - 1 below would wrap to 65535.
    if (W == 0 || H == 0) {
        d.view = {0, 0, W, H};
        return;
    }
    // The origin is clamped before the size, so at least one column and row remain. With W = 800,
    // x = 700 and width = 0, the width becomes 800 and is then cut to 100.
    if (x >= W) x = uint16_t(W - 1);
    if (y >= H) y = uint16_t(H - 1);
    if (width == 0) width = W;
    if (height == 0) height = H;
    if (uint32_t(x) + width > W) width = uint16_t(W - x);
    if (uint32_t(y) + height > H) height = uint16_t(H - y);
    d.view = {x, y, width, height};
}

void SetViewRect(Machine& m, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    GfxState& g = Gfx(m);
    if (!g.display) return;
    SetDeviceViewRect(*g.display, x, y, width, height);
    g.presentState = kPresentFull;
}

bool PresentBitmap(Machine& m, const Bitmap& bitmap) {
    DisplayDevice* d = Usable(m);
    // With nothing open there is nothing to lose, so this reports true; false is kept for a failed
    // presentation.
    if (!d || d->mode < 0) return true;
    PictureView picture{bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.stride};
    // Both paths show the same picture here; the staged one is the default.
    ViewRect view{d->view.x, d->view.y, d->view.width, d->view.height};
    return m.platform.screen->Present(picture, view);
}

bool PresentChangedPart(Machine& m, const Bitmap& bitmap, const PictureRect& changed) {
    DisplayDevice* d = Usable(m);
    if (!d || d->mode < 0) return true;
    PictureView picture{bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.stride};
    ViewRect view{d->view.x, d->view.y, d->view.width, d->view.height};
    // Cut to the bitmap: columns 790 to 820 of one 800 wide become 790 to 800, right exclusive. An
    // empty result is still passed on as a default rectangle.
    PictureRect r{std::max(changed.left, 0), std::max(changed.top, 0),
                  std::min(changed.right, int(bitmap.width)),
                  std::min(changed.bottom, int(bitmap.height))};
    if (r.right <= r.left || r.bottom <= r.top) r = {};
    return m.platform.screen->PresentChanged(picture, view, r);
}

bool RestoreSurfaces(Machine& m) {
    DisplayDevice* d = Usable(m);
    if (!d || d->mode < 0) return true;
    return m.platform.screen->Restore();
}

void SelectPresentPath(Machine& m, bool offscreen) {
    if (DisplayDevice* d = Gfx(m).display.get()) d->offscreenPath = offscreen;
}

bool SetFullScreen(Machine& m, bool wantFullScreen) {
    GfxState& g = Gfx(m);
    if (!g.display || !ToggleFullScreen(m, wantFullScreen)) return false;
    g.fullScreenFlag = wantFullScreen ? 1 : 0;
    g.presentState = kPresentFull;
    // The reopened display has not been given the picture yet, so it is composed and presented at
    // once.
    ComposeAndPresent(m);
    return true;
}

bool DisplayShows(Machine& m, uint16_t width, uint16_t height) {
    DisplayDevice* d = Usable(m);
    return d && d->mode >= 0 && d->width == width && d->height == height;
}

bool IsFullScreen(Machine& m) {
    GfxState& g = Gfx(m);
    return g.display && g.display->mode == 1;
}

void RecenterWindow(Machine& m) {
    if (Gfx(m).display) PlaceWindow(m);
}
