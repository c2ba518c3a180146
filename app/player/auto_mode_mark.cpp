#include "app/player/auto_mode_mark.h"

#include <algorithm>

#include "app/player/overlay_drawing.h"
#include "engine/engine.h"

namespace {

constexpr int kEdge = 8;  // from the picture's top and right edges
constexpr int kWidth = 30, kHeight = 18;
constexpr int kTriangle = 10;  // the height of each of the two triangles

class AutoModeMark final : public OverlayMark {
public:
    bool Shown(Machine& m) const override { return App(m).assists.autoMode; }

    PictureRect Area(int width, int /*height*/) const override {
        return {width - kEdge - kWidth, kEdge, width - kEdge, kEdge + kHeight};
    }

    void Draw(Machine&, Bitmap& picture) override {
        const PictureRect box = Area(picture.width, picture.height);
        BlendBox(picture, box, 0x000000, 150);
        // Two triangles pointing right, side by side: "goes on by itself".
        const int top = box.top + (kHeight - kTriangle) / 2;
        for (int x0 : {box.left + 7, box.left + 16})
            for (int r = 0; r < kTriangle; ++r) {
                const int span = std::min(r, kTriangle - 1 - r) + 1;
                BlendBox(picture, {x0, top + r, x0 + span, top + r + 1}, 0xFFFFFF, 230);
            }
    }
};

}  // namespace

std::unique_ptr<OverlayMark> MakeAutoModeMark() {
    return std::make_unique<AutoModeMark>();
}
