/*
 * Lets the headless display make the picture, then hands its finished pixels to the page.
 */
#include "platform/web/web_screen.h"

#include "platform/web/web_page.h"

bool WebScreen::Open(bool fullScreen, int width, int height) {
    return display_.Open(fullScreen, width, height);
}

bool WebScreen::Present(const PictureView& picture, const ViewRect& view) {
    bool ok = display_.Present(picture, view);
    if (ok) ShowPicture();
    return ok;
}

bool WebScreen::PresentChanged(const PictureView& picture, const ViewRect& view,
                               const PictureRect& changed) {
    bool ok = display_.PresentChanged(picture, view, changed);
    // The page gets the whole displayed picture, not just the changed rectangle.
    if (ok) ShowPicture();
    return ok;
}

bool WebScreen::SetFullScreen(bool on) {
    bool ok = display_.SetFullScreen(on);
    // Shown whatever the result, unlike after Present.
    ShowPicture();
    return ok;
}

void WebScreen::ShowPicture() {
    // With a zero width or height the page is not called.
    if (display_.DisplayWidth() > 0 && display_.DisplayHeight() > 0)
        web_page::ShowPicture(display_.DisplayPixels().data(), display_.DisplayWidth(),
                              display_.DisplayHeight());
}
