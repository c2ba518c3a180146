#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"

// The composition string of the input method, drawn by the desktop backend
// over the picture at the caret the text input box reports. Nothing here talks
// to SDL, so the state, the character walk, the placement and the drawing are
// checked without a window.

struct PreeditRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PreeditRect&) const = default;
};

// A composition holds at most this many characters; input methods stay far
// below it, and a runaway one must not make the overlay wider than any screen.
constexpr size_t kPreeditMaxChars = 256;

// One glyph code per UTF-8 character, in the font's code page: a byte, or lead
// byte << 8 | trail. Characters the code page lacks, control characters and
// broken UTF-8 sequences each become '?', so positions the input method
// counts in characters stay positions in this list.
std::vector<uint32_t> PreeditGlyphCodes(std::string_view utf8, int codepage);

// What the input method is composing right now.
class PreeditState {
public:
    // The whole composition with the cursor and the length of the selected
    // (converting) part, both counted in characters as the input method
    // reports them; an empty text ends the composition. False when nothing
    // visible changed.
    bool Update(std::string_view utf8, int cursor, int selection, int codepage);
    // The composition ended (committed, cancelled or the box closed).
    bool Clear();

    bool Empty() const { return codes_.empty(); }
    const std::string& Text() const { return utf8_; }
    const std::vector<uint32_t>& Codes() const { return codes_; }
    int Cursor() const { return cursor_; }
    // The selected characters are [Cursor(), SelectionEnd()).
    int SelectionEnd() const { return selectionEnd_; }

private:
    std::string utf8_;
    std::vector<uint32_t> codes_;
    int codepage_ = 0;
    int cursor_ = 0, selectionEnd_ = 0;
};

// A rectangle in the picture's client coordinates to window pixels, by the
// rule the display scales with: dest is where the picture (pictureW x
// pictureH) lands in the window; each edge goes to the first window pixel
// that shows its picture coordinate. A non-empty rectangle stays at least one
// pixel wide and high.
PreeditRect PictureRectToWindow(const PreeditRect& r, const PreeditRect& dest, int pictureW,
                                int pictureH);

// The face and size of the overlay's glyphs: a system face of the game's code
// page, one cell as high as the caret (in window pixels) within sane bounds.
FontRequest PreeditFontRequest(int codepage, int caretHeight);

// The overlay as ARGB8888 pixels, rows top-down.
struct PreeditImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

inline constexpr uint32_t kPreeditBackground = 0xFFF8F8F0u;  // a light box
inline constexpr uint32_t kPreeditBorder = 0xFF808080u;
inline constexpr uint32_t kPreeditInk = 0xFF000000u;  // text, underline and cursor

// Draws the composition: black glyphs on the light box with a one-pixel border,
// an underline below the whole string that is two pixels thick under the
// selection, and a one-pixel cursor line when nothing is selected. Empty when
// the state is empty.
PreeditImage RenderPreedit(const PreeditState& state, RealizedFont& font);

// Where the overlay goes: its top-left corner at the caret (as the system's
// composition window is placed at a point), moved left and up as far as needed
// to stay inside an output of outW x outH.
PreeditRect PlacePreedit(const PreeditRect& caret, int width, int height, int outW, int outH);
