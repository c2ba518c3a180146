// Every row of the command table, run once with harmless operands: every row
// reads exactly the bytes its operand kinds add up to, and the interpreter's
// step for it, whose advance comes from the table, goes on by that size; a row
// that sets its own place is left at 0, and its handler goes on past its
// operands itself when it does not jump.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio.h"
#include "gfx/bitmap_slots.h"
#include "gfx/gfx_state.h"
#include "tests/support/test_machine.h"
#include "vm/command_table.h"
#include "vm/data_block.h"

namespace {

namespace fs = std::filesystem;

// The one file of the game folder: an archive whose entry 0 holds three bytes.
constexpr const char* kArchiveName = "x";

// The bytes one operand kind takes in the harmless encoding below, counted
// from the table's own definition of the kinds (vm/commands/README.md).
uint32_t LayoutBytes(OperandLayout layout) {
    switch (layout) {
        case OperandLayout::VALUE:
        case OperandLayout::VAR:
        case OperandLayout::OPERAND:
        case OperandLayout::NAME:
        case OperandLayout::WORD:
        case OperandLayout::CODE:
        case OperandLayout::BLOCK:
        case OperandLayout::AT:
        case OperandLayout::TABLE:
            return 4;
        case OperandLayout::STR:
        case OperandLayout::SHOWN:
        case OperandLayout::PUT:
            return 2;  // the one-letter archive name and its NUL
        case OperandLayout::TEXT:
            return 2;  // one inline letter and its NUL
        case OperandLayout::MARK:
            return 2;  // two one-byte characters
    }
    return 0;
}

// Two sets of harmless operands: numbers 0 and global variables, or numbers 1
// and string variables (for the commands on texts); both with the game
// folder's archive name, one letter of inline text and a two-character mark.
enum class Flavour { Numbers, Texts };

Script HarmlessCommand(const CommandInfo& row, Flavour flavour) {
    bool texts = flavour == Flavour::Texts;
    Script s;
    s.Op(row.opcode);
    for (OperandLayout layout : row.operands) {
        switch (layout) {
            case OperandLayout::VALUE:
            case OperandLayout::WORD:
            case OperandLayout::CODE:
            case OperandLayout::BLOCK:
            case OperandLayout::AT:
            case OperandLayout::TABLE:
                s.Word(texts ? 1 : 0);
                break;
            case OperandLayout::VAR:
                s.Word(texts ? StringOperand(0) : GlobalOperand(0));
                break;
            case OperandLayout::OPERAND:
            case OperandLayout::NAME:
                s.Word(texts ? StringOperand(1) : GlobalOperand(1));
                break;
            case OperandLayout::STR:
            case OperandLayout::SHOWN:
            case OperandLayout::PUT:
                s.Str(kArchiveName);
                break;
            case OperandLayout::TEXT:
                s.Str("A");
                break;
            case OperandLayout::MARK:
                s.Bytes({'>', '<'});
                break;
        }
    }
    return s;
}

struct Outcome {
    CommandStep result = 0;
    uint32_t read = 0;    // operand bytes the command consumed
    bool failed = false;  // it reported an error
    bool moved = false;   // it set the task's block or offset itself
    uint8_t block = 0;    // the task's place afterwards (block 0, offset 2 before)
    uint32_t offset = 0;
    uint8_t depth = 0;  // the task's frames afterwards (one before)
    uint32_t activeMask = 0;
};

// One command on a fresh engine, as task 0 runs it from block 0, with the
// game folder holding the archive.
Outcome RunAlone(const Script& script, const fs::path& game) {
    TestMachine tm;
    Machine& m = *tm.m;
    m.baseDirectory = game.string() + "/";
    // A trailing pad, so a command that reads past its row still finds bytes
    // and the count below shows it.
    Script padded = script;
    for (int i = 0; i < 16; ++i) padded.Word(0);
    tm.Load(padded);
    // Block 1 for the commands that start or move a task into another block,
    // and the archive open in data-archive slots 0 and 1.
    auto other = std::make_unique<PackedBlock>();
    other->bytes.assign(64, 0);
    m.blocks[1] = std::move(other);
    for (int slot : {0, 1})
        m.dataArchives[size_t(slot)].Open(
            tm.host.ReadFile((game / kArchiveName).string(), kArchiveName));
    // The tables OpenSystem would create: two image archives and four bitmap
    // slots, two sound archives and two channels.
    CreateSlotTables(Gfx(m), 2, 4);
    CreateSoundChannels(m, 2, 2);
    m.currentIndex = 0;
    m.currentBit = 1;
    TaskRecord& task = m.tasks[0];
    // One value on the stack and one frame (a loop of two rounds that comes
    // back here), so PopValue, Return and LoopEnd have what they take.
    task.valueStack[0] = 0;
    task.valueCount = 1;
    task.savedBlock[0] = 0;
    task.savedOffset[0] = 2;
    task.loopCount[0] = 2;
    task.depth = 1;
    const uint8_t* start = m.BlockData(0);
    task.offset = 2;
    m.currentOpcode = uint16_t(start[0] | start[1] << 8);
    m.BeginOperands(start + 2, start + m.Block(0)->Size());
    Outcome o;
    o.result = StepCommand(m, m.currentOpcode);
    o.read = uint32_t(m.operandPointer - (start + 2));
    o.failed = o.result == kErrorStep || m.errorFlag == 2;
    o.moved = task.offset != 2 || task.block != 0;
    o.block = task.block;
    o.offset = task.offset;
    o.depth = task.depth;
    o.activeMask = m.activeMask;
    return o;
}

// Rows that fail without a menu defined first, an image in the archive or a
// sound archive of their own format: their operand reading is still checked.
const std::set<std::string_view> kNeedsMoreThanOperands = {
    "RunHotspotMenu", "RunChoiceMenu", "RunMenuPair", "LoadImage", "OpenAudioArchive",
};

class CommandAdvance : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = fs::temp_directory_path() / ("vomarin-advance-" + std::to_string(::getpid()));
        fs::create_directories(game_);
        const uint8_t archive[] = {8, 0, 0, 0, 11, 0, 0, 0, 'o', 'n', 'e'};
        std::ofstream(game_ / kArchiveName, std::ios::binary)
            .write(reinterpret_cast<const char*>(archive), sizeof archive);
    }
    void TearDown() override { fs::remove_all(game_); }
    fs::path game_;
};

std::string RowName(const CommandInfo& row) {
    char op[8];
    std::snprintf(op, sizeof op, "%04X", row.opcode);
    return std::string(op) + " " + std::string(row.name);
}

TEST_F(CommandAdvance, EveryFixedRowAdvancesByItsByteSize) {
    int checked = 0;
    for (const CommandInfo& row : AllCommands()) {
        SCOPED_TRACE(RowName(row));
        uint32_t size = 0;
        for (OperandLayout layout : row.operands) size += LayoutBytes(layout);
        Outcome o;
        for (Flavour flavour : {Flavour::Numbers, Flavour::Texts}) {
            o = RunAlone(HarmlessCommand(row, flavour), game_);
            if (!o.failed && o.result != kRerunStep) break;
        }
        // Failing or not, a command reads all of its row's operands.
        EXPECT_EQ(o.read, size);
        if (o.failed || o.result == kRerunStep) {
            EXPECT_TRUE(kNeedsMoreThanOperands.contains(row.name))
                << "harmless operands must not fail";
            continue;
        }
        EXPECT_FALSE(kNeedsMoreThanOperands.contains(row.name))
            << "the row now runs alone: drop it from the list";
        uint32_t advance = o.result & 0x7FFF;
        if (!SetsOwnPlace(row.flow)) {
            EXPECT_EQ(advance, size);
            // Only MOVES_TASK may move a task, here the running one, as it goes on.
            EXPECT_TRUE(!o.moved || row.flow == CommandFlow::MOVES_TASK)
                << "a row that moves its task sets its own place";
            ++checked;
        } else {
            EXPECT_EQ(advance, 0u) << "the handler sets the place, not the table";
            // A jump not taken goes on past its operands like any other row.
            if (o.block == 0 && o.offset == 2 + size) ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

// The flow column says what the tools and the debugger take each row to do:
// each flow is checked against what its rows' handlers did with harmless
// operands (task 0 alone, one frame on its stack).
TEST_F(CommandAdvance, EveryRowDoesWhatItsFlowSays) {
    std::set<CommandFlow> seen;
    for (const CommandInfo& row : AllCommands()) {
        SCOPED_TRACE(RowName(row));
        Outcome o;
        for (Flavour flavour : {Flavour::Numbers, Flavour::Texts}) {
            o = RunAlone(HarmlessCommand(row, flavour), game_);
            if (!o.failed && o.result != kRerunStep) break;
        }
        if (o.failed || o.result == kRerunStep) continue;
        seen.insert(row.flow);
        switch (row.flow) {
            case CommandFlow::ENDS:
                EXPECT_EQ(o.activeMask & 1u, 0u) << "the task goes on";
                break;
            case CommandFlow::JUMPS:
            case CommandFlow::CHAINS:
                EXPECT_TRUE(o.moved) << "the task did not move";
                EXPECT_LE(o.depth, 1);
                break;
            case CommandFlow::CALLS:
                EXPECT_TRUE(o.moved) << "the task did not move";
                EXPECT_EQ(o.depth, 2) << "no frame was pushed";
                break;
            case CommandFlow::RETURNS:
                EXPECT_EQ(o.depth, 0) << "no frame was taken";
                break;
            case CommandFlow::STARTS_TASK:
                EXPECT_NE(o.activeMask & ~1u, 0u) << "no other task started";
                break;
            default:
                // NEXT rows may end a task too (EndOtherTask on itself goes on
                // running until it yields), so nothing more is known of them.
                break;
        }
    }
    // Every flow of the table was seen at work at least once.
    for (const CommandInfo& row : AllCommands())
        EXPECT_TRUE(seen.contains(row.flow)) << RowName(row);
}

}  // namespace
