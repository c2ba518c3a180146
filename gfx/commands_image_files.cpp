// The group-7 commands that reach the image archives and the bitmap slots.
#include "gfx/bitmap_slots.h"
#include "gfx/gfx_commands.h"
#include "gfx/gfx_state.h"

namespace {

// Result 1 first, then the error: the error stops every task, so scripts
// only ever see the result of a success.
CommandResult FailWith(Machine& m, Operand result, ErrorCode code) {
    m.StoreNumber(result, 1);
    return m.Fail(code);
}

}  // namespace

// 0x0700: opens an archive file into an image-archive slot.
CommandResult OpenImageArchive(Machine& m) {
    uint8_t slot = m.NextByte();
    Operand result = m.NextOperand();
    std::string_view name = m.NextInlineString();
    GfxState& g = Gfx(m);
    if (slot >= g.imageArchives.size()) return FailWith(m, result, ErrorCode::File);
    Archive& archive = g.imageArchives[slot];
    archive.Close();
    auto path = m.GamePath(name);
    if (!path || !archive.Open(m.platform.host->ReadFile(*path, name)))
        return FailWith(m, result, ErrorCode::File);
    archive.SetName(name);
    m.StoreNumber(result, 0);
    return kContinue;
}

// 0x0702: loads an image entry into a bitmap slot.
CommandResult LoadImage(Machine& m) {
    uint8_t slot = m.NextByte();
    uint8_t archive = m.NextByte();
    uint16_t entry = m.NextHalf();
    Operand result = m.NextOperand();
    if (!LoadSlotBitmap(m, slot, archive, entry)) {
        if (archive < Gfx(m).imageArchives.size())
            m.NoteFailedEntry(Gfx(m).imageArchives[archive].Name(), entry);
        return FailWith(m, result, ErrorCode::File);
    }
    m.StoreNumber(result, 0);
    return kYield;
}

// 0x0703: a blank bitmap; a slot outside the table is refused like a failed creation.
CommandResult CreateImage(Machine& m) {
    uint8_t slot = m.NextByte();
    uint16_t width = m.NextHalf();
    uint16_t height = m.NextHalf();
    bool withMask = m.NextValue() != 0;
    Operand result = m.NextOperand();
    if (!CreateSlotBitmap(m, slot, width, height, withMask))
        return FailWith(m, result, ErrorCode::BufferMissing);
    m.StoreNumber(result, 0);
    return kContinue;
}
