/*
 * Turns a block slot's bytes into a listing with one entry per command, and finds the entry that
 * covers an offset. MakeListing has the disassembler write the text, then reads that text back
 * line by line to collect offsets, commands and labels. BlockListings::Of keeps one listing per
 * slot and hashes the live bytes when asked for a filled slot, so a block edited in place gets a
 * new listing too.
 */
#include "app/debugger/dap_listing.h"

#include <sstream>

#include "tools/lib/disassembler.h"

namespace {

uint64_t Hash(std::span<const uint8_t> bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    return h;
}

}  // namespace

Listing MakeListing(std::span<const uint8_t> block, int codepage) {
    Listing out;
    if (block.size() > kLargestListedBlock) {
        // Pictures and sounds loaded as blocks are no code to step through;
        // their listing would be several times their size.
        out.text = "; " + std::to_string(block.size()) +
                   " bytes: larger than a script block, not listed\n";
        return out;
    }
    DisassembleOptions options;
    options.codepage = codepage;
    options.offsets = true;
    std::string text = Disassemble(block, options);
    std::istringstream in(text);
    std::string label;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Label lines count as well, so the number matches the line's place in `text`.
        ++number;
        if (!line.empty() && line.back() == ':' && line.front() != ' ') {
            label = line.substr(0, line.size() - 1);
            continue;
        }
        // "    Jump L_0012                      ; 0x0006": the comment the
        // disassembler adds is the line's last.
        size_t comment = line.rfind("; 0x");
        if (comment == std::string::npos) continue;
        ListingLine l;
        l.line = number;
        // Skipping "; " leaves "0x0006", which base 16 reads as 6.
        l.offset = uint32_t(std::stoul(line.substr(comment + 2), nullptr, 16));
        size_t start = line.find_first_not_of(' ');
        size_t end = line.find_last_not_of(' ', comment == 0 ? 0 : comment - 1);
        if (start != std::string::npos && end != std::string::npos && end >= start)
            l.instruction = line.substr(start, end - start + 1);
        l.label = std::move(label);
        // A moved-from string has no specified content; without this a label could carry over to
        // the next command.
        label.clear();
        out.lines.push_back(std::move(l));
    }
    for (size_t i = 0; i < out.lines.size(); ++i) {
        uint32_t next = i + 1 < out.lines.size() ? out.lines[i + 1].offset : uint32_t(block.size());
        // Offsets 0, 6 and 10 in a 12-byte block give lengths 6, 4 and 2. An offset that does not
        // rise gives 0 instead of wrapping.
        out.lines[i].length = next > out.lines[i].offset ? next - out.lines[i].offset : 0;
    }
    out.text = std::move(text);
    return out;
}

int Listing::IndexOf(uint32_t offset) const {
    int found = -1;
    // An offset inside a command finds that command: with lines at 0, 6 and 10, offset 7 gives
    // index 1. An offset past the block gives the last line.
    for (size_t i = 0; i < lines.size() && lines[i].offset <= offset; ++i) found = int(i);
    return found;
}

const ListingLine* Listing::At(uint32_t offset) const {
    int i = IndexOf(offset);
    return i < 0 ? nullptr : &lines[size_t(i)];
}

const Listing& BlockListings::Of(Machine& m, int slot) {
    if (slot < 0 || slot >= kBlockSlotCount) return empty_;
    DataBlock* b = m.Block(uint8_t(slot));
    const uint8_t* data = m.BlockData(uint8_t(slot));
    if (!b || !data) return empty_;
    std::span<const uint8_t> bytes(data, b->Size());
    Cached& c = slots_[size_t(slot)];
    uint64_t hash = Hash(bytes);
    // Callers hold a reference into this cache, so a later call for the same slot can change the
    // listing they see.
    if (c.data != data || c.size != bytes.size() || c.hash != hash) {
        c.data = data;
        c.size = bytes.size();
        c.hash = hash;
        c.listing = MakeListing(bytes, m.platform.codepage);
    }
    return c.listing;
}
