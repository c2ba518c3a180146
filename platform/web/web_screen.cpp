#include "platform/web/web_screen.h"

#include <algorithm>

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
    if (ok) ShowPicture();
    return ok;
}

bool WebScreen::SetFullScreen(bool on) {
    bool ok = display_.SetFullScreen(on);
    ShowPicture();
    return ok;
}

void WebScreen::ShowPicture() {
    if (display_.DisplayWidth() > 0 && display_.DisplayHeight() > 0)
        web_page::ShowPicture(display_.DisplayPixels().data(), display_.DisplayWidth(),
                              display_.DisplayHeight());
}

WebScreen::Point WebScreen::ShowWithBox(const std::vector<uint32_t>& argb, int width, int height) {
    const int pw = display_.DisplayWidth(), ph = display_.DisplayHeight();
    const int w = std::max(pw, width), h = std::max(ph, height);
    composed_.assign(size_t(w) * size_t(h) * 3, 0);
    const int px = (w - pw) / 2, py = (h - ph) / 2;
    const std::vector<uint8_t>& picture = display_.DisplayPixels();
    for (int row = 0; row < ph; ++row)
        std::copy_n(picture.begin() + ptrdiff_t(size_t(row) * size_t(pw) * 3), size_t(pw) * 3,
                    composed_.begin() + ptrdiff_t((size_t(py + row) * size_t(w) + size_t(px)) * 3));
    const Point at{(w - width) / 2, (h - height) / 2};
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            uint32_t c = argb[size_t(row) * size_t(width) + size_t(col)];
            uint8_t* d = &composed_[(size_t(at.y + row) * size_t(w) + size_t(at.x + col)) * 3];
            d[0] = uint8_t(c >> 16);
            d[1] = uint8_t(c >> 8);
            d[2] = uint8_t(c);
        }
    web_page::ShowPicture(composed_.data(), w, h);
    return at;
}
