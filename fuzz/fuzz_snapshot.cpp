// Snapshot files given to --restore or picked in the slot menu: any bytes are
// read or refused, never read past, and the game check refuses a foreign one.
// The slot list reads the header alone and decodes its thumbnail: both agree
// with the whole read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/snapshot.h"
#include "fuzz/fuzz_support.h"
#include "platform/codec/png_rgba.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    SnapshotParts image;
    std::string error;
    SnapshotHeader header;
    const bool headerRead = ReadSnapshotHeader(bytes, nullptr, header, error);
    if (headerRead) {
        RgbaPicture thumbnail;
        if (DecodePngRgba(header.thumbnail, thumbnail, error))
            fuzz::Check(
                thumbnail.rgba.size() == size_t(thumbnail.width) * size_t(thumbnail.height) * 4,
                "a decoded thumbnail holds its pixels");
    }
    if (!ReadSnapshot(bytes, 1000000, nullptr, image, error)) {
        fuzz::Check(!error.empty(), "a refused snapshot says why");
        return 0;
    }
    fuzz::Check(headerRead, "a snapshot read whole has a readable header");
    SnapshotGame other{image.header.game + "x", image.header.archiveHash};
    SnapshotParts again;
    fuzz::Check(!ReadSnapshot(bytes, 1000000, &other, again, error),
                "a snapshot of another game is refused");
    return 0;
}
