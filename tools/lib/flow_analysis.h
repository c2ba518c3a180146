#pragma once
// The control flow of a whole script archive: which bytes of which entry the
// engine can run as commands, and which operand fields and table fields hold
// code offsets (in the same entry or in another one). Everything it cannot
// prove is a warning, so a disassembly built from it never turns an offset
// into a plain number silently.
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

// A 4-byte field that holds the offset `offset` of entry `entry`.
struct CodeReference {
    uint32_t entry = 0;
    uint32_t offset = 0;
};

struct FlowWarning {
    uint32_t entry = 0;
    uint32_t offset = 0;  // the command (or table field) the warning is about
    std::string text;
};

struct EntryFlow {
    // Offsets of the commands reached as code, each with its length in bytes.
    std::map<uint32_t, uint32_t> commands;
    // `CallTable` table fields (4 bytes each), by offset: data that holds code offsets.
    std::set<uint32_t> tableFields;
    // Operand and table fields holding a code offset, by the field's offset.
    std::map<uint32_t, CodeReference> references;
};

struct ArchiveFlow {
    std::vector<EntryFlow> entries;
    std::vector<FlowWarning> warnings;
};

// `blocks` are the archive's entries as the engine loads them (unpacked).
// The trace starts at entry 0's offset 0 (the first script, in block 0) and
// follows every jump, call, loop, table, task start and move, event trap,
// cross-block jump and call, and script chain. It follows what each block
// holds along the way (LoadDataBlock, ReadBlockFile, CreateWorkBlock,
// ChainScript, JumpBlock, CallBlock, StartTaskAt), so a block number resolves
// to the entry the block holds at that command; where that is not known on
// the path, to the one entry the scripts ever load into the block. A field
// that names code of one entry on one path and of another on another, or a
// block that may hold several, is a warning naming them.
ArchiveFlow AnalyseFlow(std::span<const std::vector<uint8_t>> blocks);
