#include "sys/sys_commands.h"

#include <string_view>

#include "platform/win32_ids.h"
#include "vm/block_slots.h"
#include "vm/engine_texts.h"

namespace {

// Result variables take 0 for success and 1 for failure; a result operand
// that names no variable is ignored, as the original ignored the failed store.
void StoreResult(Machine& m, Operand result, bool ok) {
    m.StoreNumber(result, ok ? 0 : 1);
}

// The running task goes on at `offset` of its (new) block, its control stack emptied.
void RestartTask(Machine& m, uint32_t offset) {
    TaskRecord& task = m.Current();
    task.offset = offset;
    task.depth = 0;
}

}  // namespace

// 0x0710 OpenScriptArchive: a data archive slot opens the named file.
CommandResult OpenScriptArchive(Machine& m) {
    uint8_t slot = m.NextByte();
    Operand result = m.NextOperand();
    std::string_view name = m.NextInlineString();
    if (m.operandOverrun) return kContinue;  // the interpreter refuses the command
    bool ok = OpenDataArchive(m, slot, name);
    StoreResult(m, result, ok);
    if (!ok) return m.Fail(ErrorCode::File);
    return kContinue;
}

// 0x0712 LoadDataBlock: an archive entry replaces a block. Loading into the
// running task's own block restarts it at the new block's first command; the
// whole number is compared, so scripts that name slot 0 as 256 load it
// without restarting.
CommandResult LoadDataBlock(Machine& m) {
    int32_t block = m.NextValue();
    uint8_t archive = m.NextByte();
    uint16_t entry = m.NextHalf();
    Operand result = m.NextOperand();
    if (m.operandOverrun) return kContinue;
    bool ok = LoadBlock(m, uint8_t(block), archive, entry);
    StoreResult(m, result, ok);
    if (!ok) {
        if (archive < kDataArchiveCount) m.NoteFailedEntry(m.archiveNames[archive], entry);
        return m.Fail(ErrorCode::File);
    }
    if (block == int32_t(m.Current().block))
        RestartTask(m, 0);
    else
        m.Current().offset = m.PastOperands();
    return kContinue;
}

// 0x0713 CreateWorkBlock: a zero-filled block of `size` bytes.
CommandResult CreateWorkBlock(Machine& m) {
    uint8_t block = m.NextByte();
    uint32_t size = uint32_t(m.NextValue());
    if (m.operandOverrun) return kContinue;
    CreateEmptyBlock(m, block, size);
    // A block the game's memory budget refuses would fail at its first use
    // as a block without data; the game stops here instead, naming the budget.
    if (m.memory.Refused()) return m.Fail(ErrorCode::BufferMissing);
    return kContinue;
}

// 0x0714 ChainScript: another script replaces the running task's block and
// the task goes on at `offset` in it, in the same turn.
CommandResult ChainScript(Machine& m) {
    uint8_t archive = m.NextByte();
    uint16_t entry = m.NextHalf();
    uint32_t offset = uint32_t(m.NextValue());
    Operand result = m.NextOperand();
    if (m.operandOverrun) return kContinue;
    bool ok = LoadBlock(m, m.Current().block, archive, entry);
    StoreResult(m, result, ok);
    if (!ok) {
        if (archive < kDataArchiveCount) m.NoteFailedEntry(m.archiveNames[archive], entry);
        return m.Fail(ErrorCode::File);
    }
    RestartTask(m, offset);
    return kContinue;
}

// 0x0718 ReadBlockFile: the whole file becomes the block; result 1 is the
// only sign of failure (a missing save is normal).
CommandResult ReadBlockFile(Machine& m) {
    uint8_t block = m.NextByte();
    Operand result = m.NextOperand();
    std::string_view name = m.NextInlineString();
    if (m.operandOverrun) return kContinue;
    StoreResult(m, result, LoadBlockFromFile(m, block, name));
    if (m.memory.Refused())
        m.Say("the file " + std::string(name) + " was not read: " + m.memory.RefusalLine());
    return kContinue;
}

// 0x0719 WriteBlockFile: the block's bytes become the file. A failed save
// keeps the previous one, tells the player and lets the game go on.
CommandResult WriteBlockFile(Machine& m) {
    uint8_t block = m.NextByte();
    Operand result = m.NextOperand();
    std::string_view name = m.NextInlineString();
    if (m.operandOverrun) return kContinue;
    bool ok = SaveBlockToFile(m, block, name);
    StoreResult(m, result, ok);
    if (!ok) {
        m.Say("the game could not be saved: the file " + std::string(name) +
              " could not be written in the game folder " + m.baseDirectory + " (block " +
              std::to_string(block) + (m.Block(block) ? "" : ", which is empty") +
              "); the previous save is kept");
        m.ShowBox(texts::kErrorCaption, texts::kSaveFailedText, win32::MB_ICONWARNING,
                  texts::kEngineCodepage);
    }
    return kContinue;
}

// 0x071A CopyBlockRange: bytes from one block to another. A range outside
// either block is refused and nothing is touched.
CommandResult CopyBlockRange(Machine& m) {
    uint8_t dst = m.NextByte();
    uint32_t dstOffset = uint32_t(m.NextValue());
    uint8_t src = m.NextByte();
    uint32_t srcOffset = uint32_t(m.NextValue());
    uint32_t length = uint32_t(m.NextValue());
    if (m.operandOverrun) return kContinue;
    CopyBlockBytes(m, dst, dstOffset, src, srcOffset, length);
    return kContinue;
}
