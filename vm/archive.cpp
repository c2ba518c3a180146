#include "vm/archive.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

bool ReadU32(ReadableFile& f, uint64_t offset, uint32_t& v) {
    uint8_t b[4];
    if (!f.ReadAt(offset, b)) return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

}  // namespace

Archive::Archive(Archive&& other) noexcept
    : file_(std::move(other.file_)),
      offsets_(std::move(other.offsets_)),
      fileSize_(std::exchange(other.fileSize_, 0)),
      name_(std::move(other.name_)) {
    other.offsets_.clear();
    other.name_.clear();
}

Archive& Archive::operator=(Archive&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::move(other.file_);
        offsets_ = std::move(other.offsets_);
        other.offsets_.clear();
        fileSize_ = std::exchange(other.fileSize_, 0);
        name_ = std::move(other.name_);
        other.name_.clear();
    }
    return *this;
}

Archive::~Archive() {
    Close();
}

void Archive::Close() {
    file_.reset();
    offsets_.clear();
    offsets_.shrink_to_fit();
    fileSize_ = 0;
    name_.clear();
}

bool Archive::Open(std::unique_ptr<ReadableFile> file) {
    Close();
    if (file == nullptr) return false;
    uint64_t size = file->Size();
    uint32_t first = 0;
    // The table ends where the first entry begins, so offset[0] / 4 offsets;
    // a table longer than the file is a damaged or foreign file, never a
    // reason to allocate what its first word claims.
    if (!ReadU32(*file, 0, first) || first % 4 != 0 || first > size) return false;
    // Scripts name entries with 16 bits, and entry i ends at offset i + 1:
    // offsets past those can never be asked for, however many the first one claims.
    const uint32_t count = std::min<uint32_t>(first / 4, kMostOffsets);
    std::vector<uint8_t> raw;
    std::vector<uint32_t> table;
    try {
        raw.resize(size_t(count) * 4);
        table.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!file->ReadAt(0, raw)) return false;
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint32_t(raw[4 * i]) | uint32_t(raw[4 * i + 1]) << 8 |
                   uint32_t(raw[4 * i + 2]) << 16 | uint32_t(raw[4 * i + 3]) << 24;
    file_ = std::move(file);
    offsets_ = std::move(table);
    fileSize_ = size;
    return true;
}

uint32_t Archive::Offset(uint32_t i) const {
    return i < offsets_.size() ? offsets_[i] : 0;
}

int64_t Archive::EntrySize(uint32_t i) const {
    if (file_ == nullptr || offsets_.size() < 2 || i > offsets_.size() - 2) return 0;
    return int64_t(offsets_[i + 1]) - int64_t(offsets_[i]);
}

bool Archive::EntryInFile(uint32_t i) const {
    int64_t size = EntrySize(i);
    return size > 0 && uint64_t(offsets_[i]) + uint64_t(size) <= fileSize_;
}

bool Archive::ReadEntry(uint32_t i, std::vector<uint8_t>& out, uint64_t allowance) {
    int64_t size = EntrySize(i);
    if (size <= 0) return false;
    // An entry that reaches past the end of the file can only be read short;
    // refusing it here also keeps a bogus offset from sizing the buffer.
    if (uint64_t(offsets_[i]) + uint64_t(size) > fileSize_) return false;
    if (uint64_t(size) > allowance) return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!file_->ReadAt(offsets_[i], bytes)) return false;
    out = std::move(bytes);
    return true;
}

bool Archive::LoadEntryInto(uint32_t i, DataBlock& block) {
    std::vector<uint8_t> bytes;
    // Only an entry the file really holds is weighed: one past its end is a
    // damaged archive, told as such.
    if (EntryInFile(i) && !block.Within(uint64_t(EntrySize(i)))) return false;
    if (!ReadEntry(i, bytes, block.allowance)) return false;
    block.Adopt(std::move(bytes));
    try {
        return block.AfterLoad();
    } catch (const std::bad_alloc&) {
        // What the budget let through the system could still not give.
        block.bytes.clear();
        block.bytes.shrink_to_fit();
        return false;
    }
}

std::unique_ptr<PackedBlock> Archive::LoadEntry(uint32_t i, uint64_t allowance, uint64_t* wanted) {
    auto block = std::make_unique<PackedBlock>();
    block->allowance = allowance;
    // A PackedBlock keeps raw bytes it cannot unpack; only the budget refuses it.
    bool loaded = LoadEntryInto(i, *block);
    if (wanted) *wanted = block->overAllowance ? block->wanted : 0;
    if (!loaded && (block->overAllowance || block->bytes.empty())) return nullptr;
    return block;
}
