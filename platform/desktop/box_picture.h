#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/box_buttons.h"
#include "platform/fonts.h"

// The picture of the engine's own message box, drawn on the CPU with the
// engine's glyph source (the backends show it over the game's picture): a
// title bar with the caption, the icon of the MB_ICON bits, the text's lines,
// and the buttons of the box's set with labels in the language of its code
// page. Pixels are ARGB (0xAARRGGBB), rows top-down.
class BoxPicture {
public:
    // None when the glyph source has no face for the box's code page.
    static std::unique_ptr<BoxPicture> Make(Fonts& fonts, std::string_view caption,
                                            std::string_view text, uint32_t flags, int codepage);

    int Width() const { return w_; }
    int Height() const { return h_; }
    const std::vector<uint32_t>& Pixels() const { return px_; }

    // Redraws the box: `focus` the focused button, `pressed` the one held down
    // (-1 for none), both indexes into the button set.
    void Draw(int focus, int pressed);
    // The button at (x, y) of the box: its index, or -1.
    int ButtonAt(int x, int y) const;

private:
    struct Rect {
        int x, y, w, h;
    };
    BoxPicture() = default;
    void Fill(int x, int y, int rw, int rh, uint32_t c);
    void Frame(int x, int y, int rw, int rh, uint32_t c);
    void Blend(int x, int y, uint8_t a, uint32_t c);
    void DrawText(int x, int baseline, const std::string& bytes, uint32_t color);
    void DrawIcon(int x, int y);

    std::unique_ptr<RealizedFont> font_;
    FontMetrics fm_{};
    uint32_t flags_ = 0;
    std::string caption_;
    std::vector<std::string> lines_;
    std::vector<std::string> labels_;
    std::vector<Rect> buttons_;
    int lineH_ = 0, textH_ = 0, contentH_ = 0;
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> px_;
};
