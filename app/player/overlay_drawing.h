#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/fonts.h"
#include "platform/screen.h"

struct Machine;

// Drawing for what the engine shows over the game, always onto the copy of
// the picture an overlay is given. Every write is clipped to the picture.
// Colours are 0xRRGGBB.

// A panel's background: it covers the game's picture whole, so none of the
// game's own text shows through the panel's lines.
inline constexpr uint32_t kPanelBackground = 0x141820;
void CoverPicture(Bitmap& picture);
// `r` (rows from the top) blended towards `colour`, alpha 0-255.
void BlendBox(Bitmap& picture, const PictureRect& r, uint32_t colour, uint8_t alpha);

// A font of the game's for the engine's own texts: realised afresh from a font
// slot's settings, so the slot's own font (and whether the game must realise
// it again) stays exactly as the game left it.
struct PanelFont {
    std::unique_ptr<RealizedFont> font;
    FontMetrics metrics;
    int codepage = 936;  // of the slot's character set: how its bytes are read
};

// One font per game font slot, realised at the first use.
class PanelFonts {
public:
    // The font of slot `slot`; slot 0's when that one has none or is far too
    // big for lines of a list (a title font); null when neither gives a font.
    PanelFont* Of(Machine& m, uint8_t slot);

private:
    PanelFont* Realize(Machine& m, uint8_t slot);
    std::array<std::unique_ptr<PanelFont>, 10> fonts_;
    std::array<bool, 10> tried_{};
};

// The text (the game's bytes) at (x, y), the top of its cell, with a dark
// shadow one pixel down and right.
void DrawPanelText(Bitmap& picture, PanelFont& font, std::string_view text, int x, int y,
                   uint32_t colour);
// The text cut into lines at most `width` pixels wide, between characters
// (never inside a two-byte character); a line break byte starts a new line.
std::vector<std::string> WrapPanelText(PanelFont& font, std::string_view text, int width);

// A small picture: RGB, 8 bits a channel, rows top-down.
struct PanelPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
// `p` scaled (nearest neighbour) into `r` of the picture.
void DrawPanelPicture(Bitmap& picture, const PanelPicture& p, const PictureRect& r);
