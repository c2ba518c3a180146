#pragma once
// The benches' composition scene: an 800 x 600 picture from four layers, an
// opaque background, a colour-keyed layer, a masked layer and an
// opacity-blended one, shown on any Screen.
#include <memory>

#include "engine/engine.h"
#include "gfx/bitmap_slots.h"
#include "gfx/display.h"
#include "gfx/gfx_state.h"
#include "gfx/present.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace bench_scene {

constexpr int kW = 800, kH = 600;

class StillClock final : public Clock {
public:
    uint32_t NowMs() override { return 1000; }
    LocalTime Local() override { return {}; }
};

uint8_t Noise(int x, int y, int salt) {
    return uint8_t((x * 31 + y * 17 + salt * 101) ^ (x >> 3));
}

struct Scene {
    StillClock clock;
    Platform platform;
    std::unique_ptr<Engine> engine;
    Machine* m = nullptr;
    explicit Scene(Screen& screen) {
        platform.clock = &clock;
        platform.screen = &screen;
        engine = std::make_unique<Engine>(platform);
        m = &engine->machine;
        OpenGraphics(*m, false, kW, kH, 1, 5);
        CreateSlotBitmap(*m, 0, kW, kH, false);
        for (uint8_t slot = 1; slot <= 4; ++slot) {
            CreateSlotBitmap(*m, slot, kW, kH, slot >= 3);
            Bitmap& b = *m->gfx->SlotBitmap(slot);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    uint8_t* p = b.PixelAt(x, y);
                    p[0] = Noise(x, y, slot);
                    p[1] = Noise(y, x, slot);
                    p[2] = uint8_t(x + y);
                    // A quarter of the keyed layer is key colour.
                    if (slot == 2 && ((x / 16 + y / 16) & 3) == 0) p[0] = p[1] = p[2] = 0;
                    if (b.HasMask()) *b.MaskAt(x, y) = uint8_t(x * 255 / kW);
                }
            SetLayerVisible(*m, slot, 1);
        }
        SetColorKey(*m, 2, 0, 0, 0);
        SetColorKeyEnabled(*m, 2, 1);
        SetOpacityLevel(*m, 4, 128);
        SetLayerCount(*m, 4);
    }
};

}  // namespace bench_scene
