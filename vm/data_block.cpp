/*
 * Sizes zero-filled blocks and unpacks loaded entries in place.
 */
#include "vm/data_block.h"

#include "vm/tpw.h"

bool DataBlock::Allocate(uint32_t n) {
    if (n == 0) return false;
    bytes.assign(n, 0);
    return true;
}

bool PackedBlock::AfterLoad() {
    // No unpacked result still counts as loaded.
    if (auto unpacked = UnpackTpw(bytes)) bytes = std::move(*unpacked);
    return true;
}
