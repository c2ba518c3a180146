// The image-entry loader: BMP header, colour table, pixel rows, mask plane,
// and packed images unpacked first as the after-load step does.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "gfx/bitmap.h"

namespace {

void CheckPicture(const Bitmap& b) {
    if (!b.HasPixels()) {
        fuzz::Check(b.width == 0 || b.height == 0 || b.pixels.empty(),
                    "a refused image has no pixels");
        fuzz::Check(!b.HasMask(), "a refused image has no mask");
        return;
    }
    fuzz::Check(b.stride == int(b.width) * 3, "rows are repacked to width * 3 bytes");
    fuzz::Check(b.pixels.size() == size_t(b.stride) * b.height, "the pixel buffer holds every row");
    fuzz::Check(b.pixelCount == uint32_t(b.width) * b.height, "pixelCount is width * height");
    if (b.HasMask())
        fuzz::Check(b.mask.size() == b.pixelCount, "the mask plane has one byte per pixel");
    // Touch the corners the pixel operations address first.
    volatile uint8_t sink = *b.PixelAt(0, 0) ^ *b.PixelAt(b.width - 1, b.height - 1);
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        Bitmap plain;
        plain.BuildFromImage({data, size});
        CheckPicture(plain);
    }
    Bitmap loaded;
    loaded.bytes.assign(data, data + size);
    loaded.AfterLoad();
    CheckPicture(loaded);
    return 0;
}
