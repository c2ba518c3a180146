#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A heap buffer with one after-load step. Scripts run from blocks and use them
// as work memory; pictures (Bitmap) and sounds (SoundClip) derive from it.
class DataBlock {
public:
    virtual ~DataBlock() = default;
    // Runs after an archive entry has been read into `bytes`.
    virtual bool AfterLoad() { return true; }

    // n = 0 changes nothing and fails; otherwise the block holds n zero bytes.
    bool Allocate(uint32_t n);
    void Adopt(std::vector<uint8_t> buffer) { bytes = std::move(buffer); }
    bool Empty() const { return bytes.empty(); }
    uint32_t Size() const { return uint32_t(bytes.size()); }
    uint8_t* Data() { return bytes.empty() ? nullptr : bytes.data(); }
    const uint8_t* Data() const { return bytes.empty() ? nullptr : bytes.data(); }

    std::vector<uint8_t> bytes;
    // The most a load may hold, the entry's bytes included (what the game's
    // memory budget has left): a load that needs more fails and says so here.
    uint64_t allowance = UINT64_MAX;
    bool overAllowance = false;
    uint64_t wanted = 0;  // what the refused load would have held
    // Refuses a load of `bytes` when they pass the allowance.
    bool Within(uint64_t bytes) {
        if (bytes <= allowance) return true;
        overAllowance = true;
        wanted = bytes;
        return false;
    }
};

// Script and data entries: unpacked when they are TPW data, kept raw otherwise.
class PackedBlock : public DataBlock {
public:
    bool AfterLoad() override;
};

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
inline bool RangeInside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}
