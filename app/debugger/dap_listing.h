#pragma once
// A block slot's bytes as the disassembler writes them, for a debugger that
// has no project file for the slot: the listing's text (what a `source`
// request gives), its line per command and the labels the disassembler
// placed at jump targets. Made again only when the slot's bytes change.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vm/machine.h"

struct ListingLine {
    int line = 0;  // 1-based, in `text`
    uint32_t offset = 0;
    uint32_t length = 0;  // bytes up to the next line's offset (or the block's end)
    std::string instruction;
    std::string label;  // the label line just above it, if any
};

struct Listing {
    std::string text;
    std::vector<ListingLine> lines;  // in offset order
    // The line holding `offset`; null when the block is empty.
    const ListingLine* At(uint32_t offset) const;
    // Index into `lines` of the line holding `offset`; -1 when the block is empty.
    int IndexOf(uint32_t offset) const;
};

// Blocks larger than this get a one-line listing that says so.
constexpr size_t kLargestListedBlock = size_t(4) << 20;

Listing MakeListing(std::span<const uint8_t> block, int codepage);

class BlockListings {
public:
    // The listing of `slot` as its bytes are now; an empty one for an empty slot.
    const Listing& Of(Machine& m, int slot);

private:
    struct Cached {
        const uint8_t* data = nullptr;
        size_t size = 0;
        uint64_t hash = 0;
        Listing listing;
    };
    std::array<Cached, kBlockSlotCount> slots_;
    Listing empty_;
};
