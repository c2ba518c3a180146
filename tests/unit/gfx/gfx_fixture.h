#pragma once
// A machine with the graphics group installed and the system's graphics open
// on a headless screen, plus small pixel helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/command_dispatch.h"
#include "engine/frame.h"
#include "gfx/bitmap.h"
#include "gfx/bitmap_slots.h"
#include "gfx/display.h"
#include "gfx/gfx_commands.h"
#include "gfx/gfx_state.h"
#include "gfx/present.h"
#include "platform/headless/headless_screen.h"
#include "tests/support/test_machine.h"

using Px = std::array<uint8_t, 3>;  // blue, green, red

inline Px PixelOf(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.PixelAt(x, y);
    return {p[0], p[1], p[2]};
}
inline void SetPixel(Bitmap& b, int x, int y, Px c) {
    uint8_t* p = b.PixelAt(x, y);
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
}
inline void FillAll(Bitmap& b, Px c, uint8_t maskValue = 255) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            SetPixel(b, x, y, c);
            if (b.HasMask()) *b.MaskAt(x, y) = maskValue;
        }
}
// A distinct colour for every position, so a misplaced pixel shows.
inline Px Pattern(int x, int y, int salt = 0) {
    return {uint8_t(x * 7 + salt), uint8_t(y * 11 + 1), uint8_t(x + y * 3 + 100)};
}
inline void FillPattern(Bitmap& b, int salt = 0) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) SetPixel(b, x, y, Pattern(x, y, salt));
}

struct GfxMachine : TestMachine {
    HeadlessScreen screen;
    explicit GfxMachine(int width = 32, int height = 24, uint8_t slotCount = 8) {
        platform.screen = &screen;
        frame = RunFrame;  // frames present, as the application's do
        InstallCommands(*m);
        EXPECT_TRUE(OpenGraphics(*m, false, width, height, 2, slotCount));
    }
    GfxState& G() { return *m->gfx; }
    Bitmap& Make(uint8_t slot, uint16_t w, uint16_t h, bool withMask = false) {
        EXPECT_TRUE(CreateSlotBitmap(*m, slot, w, h, withMask));
        return *G().SlotBitmap(slot);
    }
};
