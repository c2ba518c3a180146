#include "vm/data_block.h"

#include "vm/tpw.h"

bool DataBlock::Allocate(uint32_t n) {
    if (n == 0) return false;
    bytes.assign(n, 0);
    return true;
}

bool PackedBlock::AfterLoad() {
    // The packed bytes and what they unpack to are held together for a moment.
    if (!Within(bytes.size() + TpwUnpackedSize(bytes))) return false;
    if (auto unpacked = UnpackTpw(bytes)) bytes = std::move(*unpacked);
    return true;
}
