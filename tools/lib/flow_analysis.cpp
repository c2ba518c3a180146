#include "tools/lib/flow_analysis.h"

#include <optional>
#include <string_view>
#include <tuple>

#include "tools/lib/command_decoder.h"

namespace {

// What each byte of a block has been claimed as.
enum class Claim : uint8_t { Free, CommandStart, CommandByte, TableStart, TableByte };

// Tells a plain number from other operand words: read as signed, it must lie within 0x0FFFFFFF of
// zero. 0xFFFFFFFF passes as -1, while 0x10000000 does not. Negative numbers pass too, so callers
// that need an offset test the sign themselves.
bool IsImmediate(uint32_t word) {
    auto v = int32_t(word);
    return v >= -0x0FFFFFFF && v <= 0x0FFFFFFF;
}

std::string At(uint32_t offset) {
    return HexNumber(offset, 4);
}

using SlotEntries = std::map<uint32_t, std::set<uint32_t>>;

// What the trace knows at a program point: the block its task runs in and
// which entry each block holds there. A block missing from `holds` may hold
// any entry the scripts load into it anywhere (the archive-wide fallback).
struct BlockState {
    uint32_t running = 0;
    std::map<uint32_t, uint32_t> holds;
    bool operator<(const BlockState& o) const {
        return std::tie(running, holds) < std::tie(o.running, o.holds);
    }
};

// A point reached in more states than this is traced once more knowing only
// its own block: loops that load a different entry each round still end.
constexpr size_t kStatesPerPoint = 8;

class Tracer {
public:
    Tracer(std::span<const std::vector<uint8_t>> blocks, const SlotEntries& slots)
        : blocks_(blocks), slots_(slots) {
        flow_.entries.resize(blocks.size());
        claims_.resize(blocks.size());
        targets_.resize(blocks.size());
        // Claims mirror the blocks byte for byte, so an offset below the block's size is a valid
        // index into both.
        for (size_t i = 0; i < blocks.size(); ++i) claims_[i].assign(blocks[i].size(), Claim::Free);
    }

    void Run() {
        if (!blocks_.empty()) Push(0, 0, BlockState{0, {{0, 0}}});
        for (;;) {
            while (!work_.empty()) {
                Work w = std::move(work_.back());
                work_.pop_back();
                Visit(w.entry, w.offset, std::move(w.state));
            }
            if (tables_.empty()) break;
            // Tables of unknown length are read only once everything else is
            // traced, so their scan stops at code that is reached some other way.
            std::vector<PendingTable> tables;
            tables.swap(tables_);
            for (const PendingTable& t : tables) ScanTable(t);
        }
    }

    ArchiveFlow& Flow() { return flow_; }
    const SlotEntries& Loads() const { return loads_; }

private:
    struct PendingTable {
        uint32_t entry, base, command;
        std::string_view name;  // the command's, for the warnings
        BlockState state;
    };
    struct Work {
        uint32_t entry, offset;
        BlockState state;
    };

    // Each warning once, however many paths reach its command.
    void Warn(uint32_t entry, uint32_t offset, std::string text) {
        if (!warned_.insert({entry, offset, text}).second) return;
        flow_.warnings.push_back({entry, offset, std::move(text)});
    }

    void Push(uint32_t entry, uint32_t offset, BlockState state) {
        targets_[entry].insert(offset);
        work_.push_back({entry, offset, std::move(state)});
    }

    // The block the entry runs in, when the scripts load it into exactly one.
    std::optional<uint32_t> SlotOf(uint32_t entry) const {
        std::optional<uint32_t> found;
        for (const auto& [slot, entries] : slots_) {
            if (!entries.count(entry)) continue;
            // A second block makes the answer ambiguous, and callers see the same empty result as
            // for an entry that no block holds.
            if (found) return std::nullopt;
            found = slot;
        }
        return found;
    }

    bool Free(uint32_t entry, uint32_t from, uint32_t length) const {
        const auto& c = claims_[entry];
        // Summed in 64 bits, since a large `from` plus `length` could wrap around in 32 bits and
        // pass the test.
        if (uint64_t(from) + length > c.size()) return false;
        for (uint32_t i = from; i < from + length; ++i)
            if (c[i] != Claim::Free) return false;
        return true;
    }

    // Marks a range that the caller has already found Free; `length` must be at least 1. The
    // parameters say `enum Claim` because this method's name hides the type inside the class.
    void Claim(uint32_t entry, uint32_t from, uint32_t length, enum Claim start, enum Claim rest) {
        auto& c = claims_[entry];
        c[from] = start;
        for (uint32_t i = from + 1; i < from + length; ++i) c[i] = rest;
    }

    // A command traced in one state: the commands reached in a state not seen
    // at this point before are followed again, so a block holding entry 2 on
    // one path and entry 3 on another resolves each.
    void Visit(uint32_t entry, uint32_t offset, BlockState state) {
        const std::vector<uint8_t>& block = blocks_[entry];
        if (offset >= block.size()) return;
        std::set<BlockState>& seen = seen_[{entry, offset}];
        if (seen.count(state)) return;
        if (seen.size() >= kStatesPerPoint) {
            state.holds = {{state.running, entry}};
            if (seen.count(state)) return;
        }
        seen.insert(state);
        if (claims_[entry][offset] != Claim::CommandStart) {
            if (claims_[entry][offset] != Claim::Free) {
                Warn(entry, offset,
                     "code reached at " + At(offset) +
                         " lies inside a command or table reached before: kept as a number");
                return;
            }
            std::optional<DecodedCommand> command = DecodeCommand(block, offset);
            if (!command) {
                Warn(entry, offset,
                     "code reached at " + At(offset) + " is not a command: written as data");
                return;
            }
            if (!Free(entry, offset, command->length)) {
                Warn(entry, offset,
                     "the command at " + At(offset) +
                         " overlaps code reached before: written as data");
                return;
            }
            Claim(entry, offset, command->length, Claim::CommandStart, Claim::CommandByte);
            flow_.entries[entry].commands[offset] = command->length;
        }
        std::optional<DecodedCommand> command = DecodeCommand(block, offset);
        if (!command) return;
        if (Follow(entry, *command, state)) Push(entry, offset + command->length, std::move(state));
    }

    // Records a field holding an offset of `target`'s entry and traces it in
    // `to`. A field whose target is one entry on one path and another on
    // another cannot be written as one label: it stays a number.
    void Reference(uint32_t entry, const DecodedCommand& command, uint32_t field,
                   uint32_t targetEntry, uint32_t target, BlockState to) {
        const std::string what = std::string(command.info->name) + " at " + At(command.offset);
        if (target > blocks_[targetEntry].size()) {
            Warn(entry, command.offset,
                 what + ": offset " + std::to_string(target) + " lies beyond the end of entry " +
                     std::to_string(targetEntry) + ": kept as a number");
            return;
        }
        auto& references = flow_.entries[entry].references;
        if (!conflicts_.count({entry, field})) {
            auto [it, added] = references.try_emplace(field, CodeReference{targetEntry, target});
            if (!added && it->second.entry != targetEntry) {
                Warn(entry, command.offset,
                     what + ": the offset names code of entry " + std::to_string(it->second.entry) +
                         " on one path and of entry " + std::to_string(targetEntry) +
                         " on another: kept as a number");
                references.erase(it);
                conflicts_.insert({entry, field});
            }
        }
        Push(targetEntry, target, std::move(to));
    }

    // A target in the running block, at operand `i`.
    void Local(uint32_t entry, const DecodedCommand& command, size_t i, const BlockState& state) {
        const DecodedPiece& p = command.pieces[i];
        if (!IsImmediate(p.word) || int32_t(p.word) < 0) {
            Warn(entry, command.offset,
                 std::string(command.info->name) + " at " + At(command.offset) + ": the target " +
                     FormatWord(p.word, false) + " is not a number: not followed");
            return;
        }
        Reference(entry, command, p.at, entry, p.word, state);
    }

    // The entry that block `slot` holds where `entry`'s code in `state` refers to it.
    std::optional<uint32_t> Resolve(uint32_t entry, uint32_t slot, const BlockState& state) const {
        auto held = state.holds.find(slot);
        if (held != state.holds.end()) return held->second;
        if (slot == state.running) return entry;
        auto it = slots_.find(slot);
        if (it != slots_.end() && it->second.size() == 1) return *it->second.begin();
        return std::nullopt;
    }

    // Explains a failed Resolve: either the block has no known entry, or it has several and they
    // are listed.
    std::string SlotProblem(uint32_t slot) const {
        auto it = slots_.find(slot);
        if (it == slots_.end())
            return "no script loads an entry into block " + std::to_string(slot) + " by number";
        std::string list;
        for (uint32_t e : it->second) list += (list.empty() ? "" : ", ") + std::to_string(e);
        return "block " + std::to_string(slot) + " may hold entries " + list;
    }

    // A target in another block: block number at operand `bi`, offset at `oi`.
    void Cross(uint32_t entry, const DecodedCommand& command, size_t bi, size_t oi,
               bool blockFfIsThis, bool sixteenBits, const BlockState& state) {
        const std::string what =
            std::string(command.info->name) + " at " + At(command.offset) + ": ";
        uint32_t block = command.pieces[bi].word;
        uint32_t offset = command.pieces[oi].word;
        if (!IsImmediate(block) || !IsImmediate(offset) || int32_t(offset) < 0) {
            Warn(entry, command.offset,
                 what + "block " + FormatWord(block, false) + ", offset " +
                     FormatWord(offset, false) + " are not both numbers: not followed");
            return;
        }
        if (sixteenBits && offset > 0xFFFF) {
            Warn(entry, command.offset,
                 what +
                     "the offset is above 0xFFFF (the engine takes its low 16 bits): kept "
                     "as a number");
            return;
        }
        uint32_t slot = block & 0xFF;
        std::optional<uint32_t> target;
        BlockState to = state;
        if (blockFfIsThis && slot == 255) {
            target = entry;
        } else {
            target = Resolve(entry, slot, state);
            to.running = slot;
        }
        if (!target) {
            Warn(entry, command.offset, what + SlotProblem(slot) + ": offset kept as a number");
            return;
        }
        to.holds[to.running] = *target;
        Reference(entry, command, command.pieces[oi].at, *target, offset, std::move(to));
    }

    void TableField(uint32_t entry, uint32_t field, uint32_t command, std::string_view name,
                    const BlockState& state) {
        const std::vector<uint8_t>& block = blocks_[entry];
        const std::string what = std::string(name) + " at " + At(command) + ": ";
        if (uint64_t(field) + 4 > block.size()) {
            Warn(entry, command, what + "the table entry at " + At(field) + " is past the block");
            return;
        }
        if (claims_[entry][field] != Claim::TableStart) {
            if (!Free(entry, field, 4)) {
                Warn(entry, command,
                     what + "the table entry at " + At(field) + " overlaps code: not followed");
                return;
            }
            Claim(entry, field, 4, Claim::TableStart, Claim::TableByte);
            flow_.entries[entry].tableFields.insert(field);
        }
        uint32_t target = ReadU32(block, field);
        if (target > block.size()) {
            Warn(entry, command,
                 what + "the table entry at " + At(field) + " names offset " +
                     std::to_string(target) + ", beyond the block: kept as a number");
            return;
        }
        flow_.entries[entry].references[field] = {entry, target};
        Push(entry, target, state);
    }

    // A table read with an index the trace cannot know: its entries run on
    // while each names a command of the block and nothing else starts there.
    void ScanTable(const PendingTable& t) {
        const std::vector<uint8_t>& block = blocks_[t.entry];
        uint32_t field = t.base;
        for (bool first = true;; first = false, field += 4) {
            if (uint64_t(field) + 4 > block.size()) break;
            if (!first && targets_[t.entry].count(field)) break;
            if (claims_[t.entry][field] != Claim::TableStart && !Free(t.entry, field, 4)) break;
            uint32_t target = ReadU32(block, field);
            if (target >= block.size()) break;
            if (claims_[t.entry][target] != Claim::CommandStart && !DecodeCommand(block, target))
                break;
            TableField(t.entry, field, t.command, t.name, t.state);
        }
        if (field == t.base)
            Warn(t.entry, t.command,
                 std::string(t.name) + " at " + At(t.command) + ": the table at " + At(t.base) +
                     " does not start with a code offset: not followed");
        else
            Warn(t.entry, t.command,
                 std::string(t.name) + " at " + At(t.command) +
                     ": the index is not a number; the table at " + At(t.base) +
                     " is taken to hold " + std::to_string((field - t.base) / 4) +
                     " entries (up to " + At(field) + ")");
    }

    // Notes a load for the next round; an entry number outside the archive is dropped.
    void Load(uint32_t slot, uint32_t entry) {
        if (entry < blocks_.size()) loads_[slot].insert(entry);
    }

    // A TABLE operand at `i`, indexed by the operand before it.
    void Table(uint32_t entry, const DecodedCommand& command, size_t i, const BlockState& state) {
        const std::string_view name = command.info->name;
        const DecodedPiece& table = command.pieces[i];
        uint32_t base = table.word & 0xFFFF;
        // The table's own address is an offset too: it moves with the code before it.
        if (table.word <= 0xFFFF && base <= blocks_[entry].size())
            flow_.entries[entry].references[table.at] = {entry, base};
        else
            Warn(entry, command.offset,
                 std::string(name) + " at " + At(command.offset) + ": the table field " +
                     FormatWord(table.word, false) +
                     " is not an offset of this block: kept as a number");
        uint32_t index = i > 0 ? command.pieces[i - 1].word : 0;
        if (i > 0 && IsImmediate(index)) {
            uint32_t field = (2 * index + base) & 0xFFFF;
            TableField(entry, field, command.offset, name, state);
        } else {
            tables_.push_back({entry, base, command.offset, name, state});
        }
    }

    // A LOADS or CHAINS row: the `archive` and `entry` operands name the
    // script; a LOADS row loads it into its BLOCK, a CHAINS row over the
    // running block, going on at its AT operand. Whether the next command is reached.
    bool LoadScript(uint32_t entry, const DecodedCommand& command, int blockOperand, int atOperand,
                    BlockState& state) {
        const std::string_view name = command.info->name;
        const auto& p = command.pieces;
        const bool chain = command.info->flow == CommandFlow::CHAINS;
        const int archiveOperand = OperandIndex(*command.info, "archive");
        const int numberOperand = OperandIndex(*command.info, "entry");
        const bool named = archiveOperand >= 0 && numberOperand >= 0 &&
                           (chain ? atOperand >= 0 : blockOperand >= 0);
        uint32_t archive = named ? p[size_t(archiveOperand)].word : 0;
        uint32_t number = named ? p[size_t(numberOperand)].word : 0;
        uint32_t block = chain || !named ? 0 : p[size_t(blockOperand)].word;
        const uint32_t own = state.running;
        const bool known = named && IsImmediate(archive) && IsImmediate(number) &&
                           IsImmediate(block) && archive == 0 && number < blocks_.size();
        if (!known) {
            if (chain || (IsImmediate(block) && block == own))
                Warn(entry, command.offset,
                     std::string(name) + " at " + At(command.offset) +
                         ": the script it runs is not an entry of this archive given by "
                         "number: not followed");
            // What the block holds now is not known here.
            if (!chain && IsImmediate(block)) state.holds.erase(block);
            return !chain;
        }
        if (chain) {
            for (const auto& [slot, entries] : slots_)
                if (entries.count(entry)) Load(slot, number);
            Load(own, number);
            BlockState to = state;
            to.holds[own] = number;
            const DecodedPiece& at = p[size_t(atOperand)];
            Reference(entry, command, at.at, number, at.word, std::move(to));
            return false;
        }
        Load(block, number);
        state.holds[block] = number;
        if (block == own) {
            Push(number, 0, state);
            return false;
        }
        return true;
    }

    // Handles one command's references, read from its operand kinds and its
    // flow; whether the next command is reached.
    bool Follow(uint32_t entry, const DecodedCommand& command, BlockState& state) {
        const CommandInfo& info = *command.info;
        const auto& p = command.pieces;
        int block = -1, at = -1;
        for (size_t i = 0; i < info.operands.size() && i < p.size(); ++i) {
            switch (info.operands[i]) {
                case OperandLayout::CODE:
                    Local(entry, command, i, state);
                    break;
                case OperandLayout::TABLE:
                    Table(entry, command, i, state);
                    break;
                case OperandLayout::BLOCK:
                    block = int(i);
                    break;
                case OperandLayout::AT:
                    at = int(i);
                    break;
                default:
                    break;
            }
        }
        // A block given a file's bytes or a work area holds no entry of the archive.
        if (info.role == CommandRole::FILLS_BLOCK || info.role == CommandRole::MAKES_BLOCK) {
            int slot = OperandIndex(info, "block");
            if (slot >= 0 && size_t(slot) < p.size() && IsImmediate(p[size_t(slot)].word))
                state.holds.erase(p[size_t(slot)].word);
        }
        switch (info.flow) {
            case CommandFlow::LOADS:
            case CommandFlow::CHAINS:
                return LoadScript(entry, command, block, at, state);
            case CommandFlow::STARTS_TASK:
                if (block >= 0 && at >= 0)
                    Cross(entry, command, size_t(block), size_t(at), true, true, state);
                break;
            case CommandFlow::MOVES_TASK:
                if (block < 0 || at < 0) break;
                if (IsImmediate(p[size_t(block)].word) && (p[size_t(block)].word & 0xFF) == 255) {
                    // The task keeps its own block, which is this one in every
                    // script that moves a task within its own code.
                    Warn(entry, command.offset,
                         std::string(info.name) + " at " + At(command.offset) +
                             ": block 255 keeps the moved task's block, taken to be this entry");
                    Local(entry, command, size_t(at), state);
                } else {
                    Cross(entry, command, size_t(block), size_t(at), false, false, state);
                }
                break;
            default:
                if (block >= 0 && at >= 0)
                    Cross(entry, command, size_t(block), size_t(at), false, false, state);
                break;
        }
        return ReachesNext(info.flow);
    }

    std::span<const std::vector<uint8_t>> blocks_;
    const SlotEntries& slots_;
    ArchiveFlow flow_;
    std::vector<std::vector<enum Claim>> claims_;
    std::vector<std::set<uint32_t>> targets_;
    std::vector<Work> work_;
    std::vector<PendingTable> tables_;
    SlotEntries loads_;
    std::map<std::pair<uint32_t, uint32_t>, std::set<BlockState>> seen_;  // by (entry, offset)
    std::set<std::pair<uint32_t, uint32_t>> conflicts_;  // (entry, field) of two targets
    std::set<std::tuple<uint32_t, uint32_t, std::string>> warned_;
};

}  // namespace

ArchiveFlow AnalyseFlow(std::span<const std::vector<uint8_t>> blocks) {
    // Which entries each block may hold grows with what the trace finds; the
    // trace runs again until it finds nothing new.
    SlotEntries slots;
    if (!blocks.empty()) slots[0].insert(0);
    for (size_t round = 0;; ++round) {
        // A new tracer drops the claims and warnings of earlier rounds, which were made with less
        // known about the blocks. If entry 0 loads entry 1 into block 1 and jumps there, round 0
        // cannot resolve the jump; round 1 can.
        Tracer tracer(blocks, slots);
        tracer.Run();
        SlotEntries merged = slots;
        for (const auto& [slot, entries] : tracer.Loads())
            merged[slot].insert(entries.begin(), entries.end());
        // Equal maps mean that this trace already used all the loads it found. The sets only grow,
        // and the round limit stops the loop in any case.
        if (merged == slots || round > blocks.size() + 1) {
            ArchiveFlow flow = std::move(tracer.Flow());
            std::set<uint32_t> loaded;
            // Loaded entries without commands are left out of the warning because they may be
            // plain data. Empty blocks are skipped too.
            for (const auto& [slot, entries] : slots) loaded.insert(entries.begin(), entries.end());
            for (uint32_t i = 0; i < flow.entries.size(); ++i)
                if (flow.entries[i].commands.empty() && !blocks[i].empty() && !loaded.count(i))
                    flow.warnings.push_back(
                        {i, 0,
                         "entry " + std::to_string(i) +
                             " is never reached as code nor loaded by number: written "
                             "as data"});
            return flow;
        }
        slots = std::move(merged);
    }
}
