#pragma once
#include <cstdint>
#include <string_view>

#include "gfx/bitmap.h"
#include "text/text_state.h"

enum TextStyle : uint8_t { kTransparent = 0, kOpaque = 1, kShadow = 2, kOpaqueShadow = 3 };

// One pass of glyph drawing at (x, y), the top of the text cell. back >= 0
// fills the text's extent first (a COLORREF: red in the low byte). Every write
// is clipped to the bitmap. `text` ends at its first zero byte or its end; its
// two-byte characters follow `codepage`, the code page of the font's character set.
void RenderGlyphs(Bitmap& bitmap, RealizedFont& font, uint32_t colour, std::string_view text, int x,
                  int y, int64_t back, bool tint, int codepage = 936);
// Draws the text at the bitmap's cursor in its style and moves cursorX past it.
// A font slot that cannot be realised draws nothing and leaves the cursor.
void DrawBitmapText(Machine& m, Bitmap& bitmap, uint8_t fontSlot, std::string_view text);
