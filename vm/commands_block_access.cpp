// Group 1: tables in the task's own block, and bytes, words and numbers in any
// block. Scripts build their tables and save data this way; every range is
// checked against its block before a byte is touched.
#include <algorithm>
#include <cstring>

#include "vm/vm_commands.h"

namespace {

uint32_t LoadLittle(const uint8_t* p, uint32_t size) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < size; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void StoreLittle(uint8_t* p, uint32_t v, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The 4 bytes of entry `index` of the table at `base` in the current task's
// block; null after ErrorCode 8 (no block) or 5 (outside the block). The
// address wraps in 32 bits as it always did, so negative indices reach back
// from the base.
uint8_t* TableEntry(Machine& m, int32_t base, int32_t index) {
    DataBlock* block = m.Block(m.Current().block);
    uint8_t* data = block ? block->Data() : nullptr;
    if (data == nullptr) {
        m.ReportError(ErrorCode::BufferMissing);
        return nullptr;
    }
    uint32_t at = uint32_t(base) + 4 * uint32_t(index);
    if (!RangeInside(at, 4, block->Size())) {
        m.ReportError(ErrorCode::Parameter);
        return nullptr;
    }
    return data + at;
}

// The shared rules of the six block-access commands, for `size` = 1, 2 or 4.
CommandResult ReadBlock(Machine& m, uint32_t size) {
    uint8_t slot = m.NextByte();
    uint32_t offset = uint32_t(m.NextValue());
    Operand dst = m.NextOperand();
    DataBlock* block = m.Block(slot);
    const uint8_t* data = block ? block->Data() : nullptr;
    if (data == nullptr) return m.Fail(ErrorCode::BufferMissing);
    uint32_t blockSize = block->Size();
    switch (KindOf(dst)) {
        case kStringVar: {
            // The text stops at its NUL, at 1023 bytes, or at the block's end.
            if (offset >= blockSize) return m.Fail(ErrorCode::Parameter);
            const char* text = reinterpret_cast<const char*>(data + offset);
            size_t room = std::min<size_t>(blockSize - offset, kStringLimit);
            if (StringVariable* s = m.StringVar(dst))
                s->Set(std::string_view(text, strnlen(text, room)));
            break;
        }
        case kImmediate:
        case kGlobal:
        case kTaskVar: {
            if (!RangeInside(offset, size, blockSize)) return m.Fail(ErrorCode::Parameter);
            uint32_t raw = LoadLittle(data + offset, size);
            int64_t n = size == 4 ? int64_t(int32_t(raw)) : int64_t(raw);
            m.StoreNumber(dst, Clamp28(n));  // an immediate, or a failed store, is ignored
            break;
        }
        default:
            break;
    }
    return kContinue;
}

CommandResult WriteBlock(Machine& m, uint32_t size) {
    uint8_t slot = m.NextByte();
    uint32_t offset = uint32_t(m.NextValue());
    Operand src = m.NextOperand();
    DataBlock* block = m.Block(slot);
    uint8_t* data = block ? block->Data() : nullptr;
    if (data == nullptr) return m.Fail(ErrorCode::BufferMissing);
    uint32_t blockSize = block->Size();
    switch (KindOf(src)) {
        case kStringVar: {
            // The text goes with its NUL; one that does not fit is refused whole.
            StringVariable* s = m.StringVar(src);
            if (s == nullptr) break;
            std::string_view text = s->View();
            if (!RangeInside(offset, text.size() + 1, blockSize))
                return m.Fail(ErrorCode::Parameter);
            std::memcpy(data + offset, text.data(), text.size());
            data[offset + text.size()] = 0;
            break;
        }
        case kImmediate:
        case kGlobal:
        case kTaskVar:
            if (!RangeInside(offset, size, blockSize)) return m.Fail(ErrorCode::Parameter);
            StoreLittle(data + offset, uint32_t(m.ReadValue(src)), size);
            break;
        default:
            break;
    }
    return kContinue;
}

}  // namespace

// 0x0160 ReadTableEntry: the entry is an Operand, so a table can hold numbers
// or references to variables.
CommandResult ReadTableEntry(Machine& m) {
    int32_t base = m.NextValue();
    Operand dst = m.NextOperand();
    int32_t index = m.NextValue();
    const uint8_t* entry = TableEntry(m, base, index);
    if (entry == nullptr) return kContinue;
    if (!m.StoreOperand(dst, Operand(LoadLittle(entry, 4)))) return m.Fail(ErrorCode::VariableSpec);
    return kContinue;
}

// 0x0161 WriteTableEntry
CommandResult WriteTableEntry(Machine& m) {
    int32_t base = m.NextValue();
    int32_t n = m.NextValue();
    int32_t index = m.NextValue();
    uint8_t* entry = TableEntry(m, base, index);
    if (entry == nullptr) return kContinue;
    StoreLittle(entry, uint32_t(n), 4);
    return kContinue;
}

// 0x0162-0x0167
CommandResult ReadBlockByte(Machine& m) {
    return ReadBlock(m, 1);
}
CommandResult WriteBlockByte(Machine& m) {
    return WriteBlock(m, 1);
}
CommandResult ReadBlockWord(Machine& m) {
    return ReadBlock(m, 2);
}
CommandResult WriteBlockWord(Machine& m) {
    return WriteBlock(m, 2);
}
CommandResult ReadBlockDword(Machine& m) {
    return ReadBlock(m, 4);
}
CommandResult WriteBlockDword(Machine& m) {
    return WriteBlock(m, 4);
}
