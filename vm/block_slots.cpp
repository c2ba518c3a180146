#include "vm/block_slots.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The file's bytes; false when it cannot be opened or read whole. `path` is
// what GamePath gave for `name` (so there is a host).
bool ReadWholeFile(Machine& m, const std::string& path, std::string_view name,
                   std::vector<uint8_t>& out) {
    std::unique_ptr<ReadableFile> f = m.platform.host->ReadFile(path, name);
    if (f == nullptr) return false;
    uint64_t size = f->Size();
    if (size == 0 || size > kLargestBlock) return false;
    if (!m.memory.Allows(size)) return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!f->ReadAt(0, bytes)) return false;
    out = std::move(bytes);
    return true;
}

}  // namespace

void RecordBlockMemory(Machine& m) {
    uint64_t held = 0;
    for (const std::unique_ptr<DataBlock>& b : m.blocks)
        if (b) held += b->bytes.size();
    m.memory.Record(MemoryUse::Blocks, held);
}

bool OpenDataArchive(Machine& m, uint8_t slot, std::string_view name) {
    if (slot >= kDataArchiveCount) return false;
    Archive& archive = m.dataArchives[slot];
    m.archiveNames[slot] = std::string(name);
    std::optional<std::string> path = m.GamePath(name);
    m.archiveNames[slot].clear();
    if (!path) {
        archive.Close();  // as an open of a missing file: the old archive is gone
        return false;
    }
    if (!archive.Open(m.platform.host->ReadFile(*path, name))) return false;
    m.archiveNames[slot] = std::string(name);
    archive.SetName(name);
    return true;
}

bool FreeBlock(Machine& m, uint8_t slot) {
    if (slot >= kBlockSlotCount) return false;
    m.blocks[slot].reset();
    m.blockOrigins[slot] = {};
    RecordBlockMemory(m);
    return true;
}

bool LoadBlock(Machine& m, uint8_t block, uint8_t archive, uint16_t entry) {
    if (!FreeBlock(m, block)) return false;
    if (archive >= kDataArchiveCount) return false;
    Archive& a = m.dataArchives[archive];
    uint64_t wanted = 0;
    m.blocks[block] = a.LoadEntry(entry, m.memory.Available(), &wanted);
    if (wanted != 0) m.memory.Refuse(wanted);
    if (m.blocks[block]) m.blockOrigins[block] = {m.archiveNames[archive], int(entry), {}};
    RecordBlockMemory(m);
    return m.blocks[block] != nullptr;
}

bool CreateEmptyBlock(Machine& m, uint8_t slot, uint32_t n) {
    if (slot >= kBlockSlotCount || n == 0) return false;
    FreeBlock(m, slot);
    auto block = std::make_unique<PackedBlock>();
    if (m.memory.Allows(n) && n <= kLargestBlock) {
        try {
            block->Allocate(n);
        } catch (const std::bad_alloc&) {
            block->bytes.clear();  // the slot holds a block without data
        }
    }
    m.blocks[slot] = std::move(block);
    RecordBlockMemory(m);
    return true;
}

bool LoadBlockFromFile(Machine& m, uint8_t slot, std::string_view name) {
    if (slot >= kBlockSlotCount) return false;
    std::vector<uint8_t> bytes;
    // Read first, replace after: a file that cannot be read whole leaves the
    // slot's old block (a save the scripts still hold) as it was. A save in
    // the save folder wins over a file of that name in the game folder.
    bool read = false;
    if (!m.saveDirectory.empty()) {
        std::optional<std::string> saved = m.SavePath(name);
        read = saved && ReadWholeFile(m, *saved, name, bytes);
    }
    if (!read) {
        std::optional<std::string> path = m.GamePath(name);
        if (!path || !ReadWholeFile(m, *path, name, bytes)) return false;
    }
    auto block = std::make_unique<PackedBlock>();
    block->Adopt(std::move(bytes));
    // The name may be an inline string of the block being replaced: keep it first.
    m.blockOrigins[slot] = {{}, -1, std::string(name)};
    m.blocks[slot] = std::move(block);
    RecordBlockMemory(m);
    return true;
}

bool SaveBlockToFile(Machine& m, uint8_t slot, std::string_view name) {
    DataBlock* block = m.Block(slot);
    if (block == nullptr || block->Empty()) return false;
    std::optional<std::string> path = m.SavePath(name);
    if (!path) return false;
    return m.platform.host->WriteFileAtomic(*path, name, block->bytes);
}

bool CopyBlockBytes(Machine& m, uint8_t dst, uint32_t dstOffset, uint8_t src, uint32_t srcOffset,
                    uint32_t n) {
    DataBlock* to = m.Block(dst);
    DataBlock* from = m.Block(src);
    if (to == nullptr || from == nullptr) return false;
    if (!RangeInside(dstOffset, n, to->Size()) || !RangeInside(srcOffset, n, from->Size()))
        return false;
    if (n == 0) return true;
    // Within one block the ranges may overlap.
    std::memmove(to->Data() + dstOffset, from->Data() + srcOffset, n);
    return true;
}
