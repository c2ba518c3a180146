// Snapshot files given to --restore or picked in the slot menu: any bytes are
// read or refused, never read past, and the game check refuses a foreign one.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/snapshot.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    SnapshotImage image;
    std::string error;
    if (!ReadSnapshot(bytes, 1000000, nullptr, image, error)) {
        fuzz::Check(!error.empty(), "a refused snapshot says why");
        return 0;
    }
    SnapshotGame other{image.header.game + "x", image.header.archiveHash};
    SnapshotImage again;
    fuzz::Check(!ReadSnapshot(bytes, 1000000, &other, again, error),
                "a snapshot of another game is refused");
    return 0;
}
