#pragma once
// The machine's snapshot fields: the tasks and the scheduler, the variables,
// the window's input, the script archives and the blocks (see
// vm/snapshot_visit.h for how a field list is written and run).
#include <string>

#include "vm/machine.h"
#include "vm/snapshot_visit.h"

namespace snapshot {

constexpr uint32_t kNameLimit = 1024;  // an archive's or a file's name
// Nothing the engine holds comes near this; a larger count is a damaged file.
constexpr uint32_t kByteLimit = 256u << 20;

template <class IO>
void Visit(IO& io, MessageRecord& r) {
    io.Num(r.windowSlot);
    io.Num(r.backingSlot);
    io.Num(r.fontSlot);
    io.Num(r.revealSpeed);
    io.Num(r.revealFlags);
    uint32_t pointer = uint32_t(r.textPointer);
    io.Num(pointer);
    io.Check(pointer <= kTextBufferSize, "a message position past its text");
    r.textPointer = pointer;
    io.Raw(r.textBuffer.data(), r.textBuffer.size());
    io.Num(r.penX);
    io.Num(r.penY);
    io.Num(r.inputVariable);
    for (auto& g : r.cursorGlyphs) io.Raw(g.data(), g.size());
    io.Num(r.animationSlot);
    io.Num(r.markX);
    io.Num(r.markY);
    io.Num(r.markWidth);
    io.Num(r.markHeight);
    io.Num(r.backingX);
    io.Num(r.backingY);
    io.Nums(r.frameX);
    io.Nums(r.frameY);
}

template <class IO>
void Visit(IO& io, TaskRecord& t, uint32_t now) {
    io.Num(t.block);
    io.Check(t.block < kBlockSlotCount, "a task in a block slot beyond the table");
    io.Num(t.offset);
    io.Num(t.depth);
    io.Check(t.depth <= kStackDepth, "a task deeper than its stack");
    io.Num(t.state);
    io.Check(t.state <= kInputBoxWait && t.state != 8, "a task in no known state");
    io.Num(t.waitCount);
    Time(io, t.waitTime, now);
    io.Nums(t.vars);
    io.Num(t.trapBlock);
    io.Num(t.trapOffset);
    io.Num(t.trapDepth);
    io.Check(t.trapDepth <= kStackDepth, "a trap deeper than the stack");
    io.Num(t.trapCause);
    io.Num(t.trapMask);
    io.Nums(t.savedBlock);
    io.Nums(t.savedOffset);
    io.Nums(t.loopCount);
    io.Nums(t.valueStack);
    io.Num(t.valueCount);
    io.Check(t.valueCount <= kValueStackSize, "a value stack fuller than its size");
    Time(io, t.stopwatchStart, now);
    Visit(io, t.message);
}

// The section TASK: the scheduler, the variables and the window's input.
template <class IO>
void VisitTasks(IO& io, Machine& m, uint32_t now) {
    // A task is moved in whole: what it holds beyond these fields starts afresh.
    for (TaskRecord& t : m.tasks) io.Whole(t, [&] { Visit(io, t, now); });
    io.Num(m.activeMask);
    io.Num(m.errorFlag);
    io.Check(m.errorFlag <= 2, "a machine in no known run state");
    io.Num(m.currentOpcode);
    io.Num(m.previousOpcode);
    io.Num(m.randomState);
    io.Nums(m.globals);
    for (StringVariable& v : m.strings) {
        io.Raw(v.text.data(), v.text.size());
        io.Check(v.text.back() == 0, "a string variable without its end");
    }
    // Restored once the window is there again (the pointer is moved to it).
    io.Num(m.window.inputEvents, kApart);
    io.Num(m.window.mouseX, kApart);
    io.Num(m.window.mouseY, kApart);
}

// The section BLKS: the script archives by name and the block slots' bytes.
template <class IO>
void VisitBlocks(IO& io, Machine& m) {
    for (Archive& a : m.dataArchives) ArchiveName(io, a, kNameLimit);
    for (std::unique_ptr<DataBlock>& block : m.blocks) {
        bool present = block != nullptr;
        io.Flag(present);
        Owned(
            io, block, present, [] { return std::make_unique<PackedBlock>(); },
            [&](DataBlock& b) { io.Bytes(b.bytes, kByteLimit); });
    }
}

}  // namespace snapshot
