#include "app/player/auto_mode_mark.h"

#include <algorithm>
#include <functional>

#include "app/player/overlay_drawing.h"
#include "engine/engine.h"

namespace {

constexpr int kEdge = 8;  // from the picture's top and right edges
constexpr int kWidth = 30, kHeight = 18, kGap = 4;
constexpr int kTriangle = 10;  // the height of each triangle

// What a mark shows: its triangles (pointing right) and whether a bar
// follows them ("to the next": the skip of read text).
struct Sign {
    int triangles;
    bool bar;
};

class AssistMark final : public OverlayMark {
public:
    // `place` counts from the right: auto mode 0, fast-forward 1, read skip 2.
    AssistMark(int place, Sign sign, std::function<bool(Machine&)> shown)
        : place_(place), sign_(sign), shown_(std::move(shown)) {}

    bool Shown(Machine& m) const override { return shown_(m); }

    PictureRect Area(int width, int /*height*/) const override {
        const int right = width - kEdge - place_ * (kWidth + kGap);
        return {right - kWidth, kEdge, right, kEdge + kHeight};
    }

    void Draw(Machine&, Bitmap& picture) override {
        const PictureRect box = Area(picture.width, picture.height);
        BlendBox(picture, box, 0x000000, 150);
        const int top = box.top + (kHeight - kTriangle) / 2;
        const int span = kTriangle / 2 + 1;
        const int total = sign_.triangles * span + (sign_.bar ? 3 : 0);
        int x0 = box.left + (kWidth - total) / 2;
        for (int t = 0; t < sign_.triangles; ++t, x0 += span)
            for (int r = 0; r < kTriangle; ++r) {
                const int w = std::min(r, kTriangle - 1 - r) + 1;
                BlendBox(picture, {x0, top + r, x0 + w, top + r + 1}, 0xFFFFFF, 230);
            }
        if (sign_.bar) BlendBox(picture, {x0 + 1, top, x0 + 3, top + kTriangle}, 0xFFFFFF, 230);
    }

private:
    int place_;
    Sign sign_;
    std::function<bool(Machine&)> shown_;
};

}  // namespace

std::unique_ptr<OverlayMark> MakeAutoModeMark() {
    // One triangle, "play": the game goes on by itself.
    return std::make_unique<AssistMark>(0, Sign{1, false},
                                        [](Machine& m) { return App(m).assists.autoMode; });
}

std::unique_ptr<OverlayMark> MakeFastForwardMark() {
    // Two triangles, the usual fast-forward sign: while Ctrl or the shoulder is held.
    return std::make_unique<AssistMark>(1, Sign{2, false}, [](Machine& m) {
        const ReadingAssists& a = App(m).assists;
        return a.ctrlHeld || a.shoulderHeld;
    });
}

std::unique_ptr<OverlayMark> MakeReadSkipMark() {
    // Two triangles and a bar, "to the next unread": the skip of read text.
    return std::make_unique<AssistMark>(2, Sign{2, true},
                                        [](Machine& m) { return App(m).assists.readSkip; });
}
