#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "vm/data_block.h"

// An archive file: a table of u32 offsets, then the entries one after another.
// count = offset[0] / 4; entry i is the bytes from offset[i] to offset[i + 1].
class Archive {
public:
    // Entry numbers are 16-bit: entry 65535 ends at offset 65536.
    static constexpr uint32_t kMostOffsets = 65537;

    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    // Takes over `file` (from Host::ReadFile; null fails as a missing file does).
    // An open archive is closed first.
    bool Open(std::unique_ptr<ReadableFile> file);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    uint32_t OffsetCount() const { return uint32_t(offsets_.size()); }
    // offset[i] as the table gives it; 0 past the table.
    uint32_t Offset(uint32_t i) const;
    // 0 when there is no entry i; may be negative when the offsets decrease.
    int64_t EntrySize(uint32_t i) const;
    // True when entry i has bytes and the file holds all of them.
    bool EntryInFile(uint32_t i) const;
    // Reads entry i's raw bytes. False (out untouched) when it is missing,
    // empty, has a negative size, reaches past the end of the file, is cut
    // short or is larger than `allowance`.
    bool ReadEntry(uint32_t i, std::vector<uint8_t>& out, uint64_t allowance = UINT64_MAX);
    // LoadEntry: a PackedBlock with entry i, its AfterLoad run; null on
    // failure, also when the entry or what it unpacks to would pass
    // `allowance` (then *wanted is what it would have held, else 0).
    std::unique_ptr<PackedBlock> LoadEntry(uint32_t i, uint64_t allowance = UINT64_MAX,
                                           uint64_t* wanted = nullptr);
    // The same into any block type (Bitmap, SoundClip): false when the entry
    // cannot be read (the block is then untouched), when it would pass the
    // block's allowance (overAllowance set) or when its AfterLoad fails.
    bool LoadEntryInto(uint32_t i, DataBlock& block);
    // The game's own name of the open file (as the script or the .ini gave
    // it), kept so a snapshot can name the archive and open it again.
    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = std::string(name); }

private:
    std::unique_ptr<ReadableFile> file_;
    std::vector<uint32_t> offsets_;
    uint64_t fileSize_ = 0;
    std::string name_;
};
