#pragma once
// A machine with bitmap slots and a synthetic glyph source whose coverage
// bitmaps the tests know exactly.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/command_dispatch.h"
#include "gfx/bitmap_slots.h"
#include "gfx/gfx_state.h"
#include "tests/support/test_machine.h"
#include "text/font_slots.h"
#include "text/text_commands.h"
#include "text/text_state.h"
#include "text/text_system.h"

// Ascent 12, descent 4, average width 8. One-byte characters are 8 wide, two-byte
// characters 16. Unless a test sets its own, a glyph is a solid 4 x 12 box whose
// top is the cell's top. Code 0x7F cannot be produced; a space is blank.
class FakeFont final : public RealizedFont {
public:
    std::map<uint32_t, Glyph>* custom = nullptr;
    int* rasterised = nullptr;
    FontMetrics Metrics() override { return {12, 4, 16, 8}; }
    bool GetGlyph(uint32_t code, Glyph& out) override {
        if (rasterised) ++*rasterised;
        if (code == 0x7F) return false;
        if (custom)
            if (auto it = custom->find(code); it != custom->end()) {
                out = it->second;
                return true;
            }
        out = Glyph{};
        out.cellIncX = code > 0xFF ? 16 : 8;
        if (code == ' ') return true;
        out.blackBoxX = 4;
        out.blackBoxY = 12;
        out.originY = 12;
        out.rowBytes = 4;
        out.coverage.assign(48, 64);
        return true;
    }
    int TextExtent(const std::string& bytes) override {
        int w = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            auto b = static_cast<unsigned char>(bytes[i]);
            if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
                w += 16;
                ++i;
            } else {
                w += 8;
            }
        }
        return w;
    }
};

class FakeFonts final : public Fonts {
public:
    std::map<uint32_t, Glyph> custom;
    int realized = 0;
    std::vector<FaceInfo> faces;
    std::unique_ptr<RealizedFont> Realize(const FontRequest& r) override {
        ++realized;
        last = r;
        auto f = std::make_unique<FakeFont>();
        f->custom = &custom;
        return f;
    }
    std::vector<FaceInfo> EnumerateJapaneseFaces() override { return faces; }
    FontRequest last;
};

// A glyph of one row per entry of `rows`, each row's levels given left to right.
inline Glyph MakeGlyph(std::vector<std::vector<uint8_t>> rows, int originY = 12, int advance = 8) {
    Glyph g;
    g.blackBoxY = int(rows.size());
    g.blackBoxX = rows.empty() ? 0 : int(rows[0].size());
    g.rowBytes = (g.blackBoxX + 3) & ~3;
    g.originY = originY;
    g.cellIncX = advance;
    g.coverage.assign(size_t(g.rowBytes * g.blackBoxY), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k)
            g.coverage[r * size_t(g.rowBytes) + k] = rows[r][k];
    return g;
}

class TextTest : public ::testing::Test {
protected:
    TestMachine tm;
    FakeFonts fonts;
    Machine& m = *tm.m;
    // The main window's input and pointer as the frame and the menus see them.
    uint32_t& events = m.window.inputEvents;
    int16_t& mouseX = m.window.mouseX;
    int16_t& mouseY = m.window.mouseY;

    void SetUp() override {
        tm.platform.fonts = &fonts;
        InstallCommands(m);
        OpenText(m);
        CreateSlotTables(Gfx(m), 1, 6);
        m.window.exists = true;
        mouseX = mouseY = -1;
    }
    Bitmap& MakeBitmap(uint8_t slot, uint16_t w, uint16_t h, bool mask = false) {
        EXPECT_TRUE(CreateSlotBitmap(m, slot, w, h, mask));
        return *Gfx(m).SlotBitmap(slot);
    }
    // Pixel byte j of (x, y), y from the top.
    static uint8_t Px(Bitmap& b, int x, int y, int j) { return b.PixelAt(x, y)[j]; }
    static bool Inked(Bitmap& b, int x, int y) {
        const uint8_t* p = b.PixelAt(x, y);
        return p[0] || p[1] || p[2];
    }
};
