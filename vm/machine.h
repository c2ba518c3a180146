#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "vm/archive.h"
#include "vm/command_result.h"
#include "vm/data_block.h"
#include "vm/debug_stops.h"
#include "vm/frame_input.h"
#include "vm/memory_budget.h"
#include "vm/operands.h"
#include "vm/task.h"

struct Machine;

// One dispatcher per command group: switches on the low byte of the opcode.
using GroupDispatcher = CommandResult (*)(Machine&, uint8_t low);
// One command's handler, which the table of every opcode holds.
using CommandHandler = CommandResult (*)(Machine&);
// The handler of a wait state, run once per turn.
using WaitHandler = void (*)(Machine&);

constexpr int kDataArchiveCount = 4;
constexpr int kBlockSlotCount = 10;

// Subsystem states, defined by their folders and owned by the engine
// (engine/engine.h) with the machine.
class Engine;
struct GfxState;
struct TextState;
struct AudioState;
struct SysState;

// The script machine: every process-wide table of the scripts' own, created
// with the rest of the engine (engine/engine.h) once by the process entry and
// once per case by the tests.
struct Machine {
    explicit Machine(Platform& p);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Platform& platform;
    std::array<GroupDispatcher, 10> groups{};
    // Every opcode's handler (null for none), which the interpreter calls
    // straight instead of through the group's switch, for the groups that are
    // still the ones the table stands for (handlerGroups): a group a test or
    // the fuzz harness replaced in `groups` goes through its dispatcher.
    const CommandHandler* handlers = nullptr;
    std::array<GroupDispatcher, 10> handlerGroups{};
    std::array<WaitHandler, 16> waitHandlers{};

    // Task table and scheduler.
    std::array<TaskRecord, kTaskCount> tasks{};
    uint32_t activeMask = 0;
    uint8_t errorFlag = 0;  // 0 running, 1 no task left, 2 stop
    uint32_t frameEvents = 0;
    MainWindowState window;  // the main window's input and pointer
    PlayerPace pace;         // the player's fast-forward and auto mode
    bool haveTurn = false;   // a turn has started (ReportError shows its box only then)
    uint8_t currentIndex = 0;
    uint32_t currentBit = 1;
    TaskRecord& Current() { return tasks[currentIndex]; }
    // Commands ran in this frame (the desktop loop idles only when none did).
    bool ranCommand = false;
    // What the waits of this frame's turns told the loop: a wait that will act
    // on its own at a known time reports it (WakeAt), one that only input can
    // end reports that (WakeOnInput). A waiting task that reported nothing keeps
    // the idle loop at its millisecond step. Cleared by BeginFrame.
    uint32_t wakeReported = 0;  // a bit per task
    bool wakeTimed = false;     // wakeAtMs holds the earliest reported deadline
    uint32_t wakeAtMs = 0;
    void WakeAt(uint32_t atMs) {
        wakeReported |= currentBit;
        if (!wakeTimed || int32_t(atMs - wakeAtMs) < 0) wakeAtMs = atMs;
        wakeTimed = true;
    }
    void WakeOnInput() { wakeReported |= currentBit; }

    // Interpreter.
    uint16_t currentOpcode = 0;
    uint16_t previousOpcode = 0;
    uint32_t commandOffset = 0;               // where the current command starts in its block
    bool commandFetched = false;              // false: no command could be read at commandOffset
    const uint8_t* operandPointer = nullptr;  // next operand byte of the current command
    const uint8_t* operandEnd = nullptr;      // end of the current block's data
    bool operandOverrun = false;              // a command read past its block

    // Points the operand reader at a command's operands, `end` the end of its block.
    void BeginOperands(const uint8_t* start, const uint8_t* end) {
        operandPointer = start;
        operandEnd = end;
        operandOverrun = false;
    }
    // Where the current task goes on past the current command, for a command
    // that sets its own place (its row has a fixed size): while it runs, the
    // task's offset is just past its opcode.
    uint32_t PastOperands();

    // Variables.
    std::array<int32_t, kGlobalCount> globals{};
    std::array<StringVariable, kStringCount> strings{};
    uint32_t randomState = 0;

    // Archives and blocks.
    std::string baseDirectory;  // the game folder, ending in '/'
    // Where block files are written, ending in '/'; empty: the game folder.
    // Reads look there first, then in the game folder.
    std::string saveDirectory;
    std::array<Archive, kDataArchiveCount> dataArchives;
    std::array<std::unique_ptr<DataBlock>, kBlockSlotCount> blocks;
    // What the words for a script position name: each archive's file name as
    // the script or the .ini gave it, and where each block's bytes came from.
    std::array<std::string, kDataArchiveCount> archiveNames;
    struct BlockOrigin {
        std::string archive;  // the archive's file name; empty for a work block or a file
        int entry = -1;       // the entry of that archive
        std::string file;     // a block read from a file: its name
    };
    std::array<BlockOrigin, kBlockSlotCount> blockOrigins;
    // The game file the last file command named (the words of a file error name it).
    std::string lastFileName;
    // The file a failing command was reading, for its error line: an archive's
    // name and the entry ("images.arc, entry 5"), so the line names the file
    // that failed and not whichever was opened last.
    void NoteFailedEntry(std::string_view archive, uint32_t entry) {
        if (!archive.empty())
            lastFileName = std::string(archive) + ", entry " + std::to_string(entry);
    }
    // A script error stopped the machine (the process then ends with exit code 2).
    bool endedByScriptError = false;
    // What bitmaps, blocks and clips may hold together (--memory-limit).
    MemoryBudget memory;

    // A debugger's breakpoints, steps and the stop (see vm/debug_stops.h).
    DebugStops debugStops;
    // Told of every script-system error before its box is shown, with the
    // box's text (a debugger stops there). Empty: nobody listens.
    std::function<void(Machine&, ErrorCode, std::string_view text)> errorListener;

    // The subsystems' states, which the engine that owns this machine owns
    // beside it and points these at before any command runs (null in a bare
    // machine, which runs groups 0 and 1 only).
    GfxState* gfx = nullptr;
    TextState* text = nullptr;
    AudioState* audio = nullptr;
    SysState* sys = nullptr;
    // That engine; the layers above the floors reach their own state through it.
    Engine* engine = nullptr;

    // ---- Operands (stream order, from operandPointer) ----
    // A 32-bit word; past the block: invalid, overrun set. Inline: every
    // operand of every command comes through here.
    Operand NextOperand() {
        if (operandPointer == nullptr || operandEnd - operandPointer < 4) {
            operandOverrun = true;
            return INT32_MIN;  // invalid: reads as 0, stores fail
        }
        const uint8_t* p = operandPointer;
        operandPointer += 4;
        return Operand(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                       uint32_t(p[3]) << 24);
    }
    uint32_t NextWord() { return uint32_t(NextOperand()); }
    // The next operand read as a number, and its low 8 or 16 bits (slots, sizes).
    int32_t NextValue() { return ReadValue(NextOperand()); }
    uint8_t NextByte() { return uint8_t(NextValue()); }
    uint16_t NextHalf() { return uint16_t(NextValue()); }
    // An inline NUL-terminated string; `length` without the NUL. Stops at the
    // block's end (overrun set) so a text never runs outside its block.
    std::string_view NextInlineString();
    // The value of an operand: immediate, variable content, atoi of a string; 0 if invalid.
    int32_t ReadValue(Operand op);
    // StoreOperand(dst, src). False when dst is not a variable or src is invalid.
    bool StoreOperand(Operand dst, Operand src);
    // Stores a computed number: n is used as the source operand (so clamp it first).
    bool StoreNumber(Operand dst, int32_t n) { return StoreOperand(dst, Operand(n)); }
    // The variable an operand names, or null (also for indices beyond the tables).
    int32_t* NumberVariable(Operand op);
    StringVariable* StringVar(Operand op);
    // CompareOperands: 0 equal, 1 a > b, 2 a < b.
    int CompareOperands(Operand a, Operand b);
    // ExpandText of source (variable references #Gnn #Lnn #Snn ##), at most 1023 bytes.
    std::string ExpandText(std::string_view source);

    // ---- Errors ----
    // ReportError(code), then kContinue: the usual way a command fails (the
    // reported error stops the task before it goes anywhere).
    CommandResult Fail(ErrorCode code);
    void ReportError(ErrorCode code);
    // The English line of a script error: task, command name and opcode, block, offset, meaning.
    std::string ScriptErrorLine(ErrorCode code);

    // "scripts.arc entry 3", "work block 5", "block 2 from the file save1.dat".
    std::string DescribeBlock(uint8_t slot) const;
    // One English line for the player's terminal and the log (Diagnostics::Say).
    void Say(std::string_view line) { platform.diagnostics->Say(line); }

    // ---- Blocks ----
    DataBlock* Block(uint8_t slot) { return slot < kBlockSlotCount ? blocks[slot].get() : nullptr; }
    // BlockData: null when the slot is empty or out of range.
    uint8_t* BlockData(uint8_t slot);
    // The game file's resolved path; none for a refused name.
    std::optional<std::string> GamePath(std::string_view name);
    // The same name in the save folder (the game folder when none is set).
    std::optional<std::string> SavePath(std::string_view name);

    // ---- The clock ----
    // The millisecond counter (timeGetTime) as the game counts it (ahead of
    // the platform clock by what fast-forward added) and the local date and time.
    uint32_t NowMs() { return platform.clock->NowMs() + pace.clockLead; }
    LocalTime LocalNow() { return platform.clock->Local(); }

    // ---- The pointer ----
    // MousePosition in client coordinates; false (and -1, -1) while no main window exists.
    bool MousePosition(int16_t& x, int16_t& y) const;
    // SetMousePosition: moves the pointer to a client point of the main window
    // (MousePosition follows); false while no platform window is shown.
    bool SetMousePosition(int x, int y);

    // ---- Message boxes (owned by the main window when it exists) ----
    int ShowBox(std::string_view caption, std::string_view text, uint32_t flags, int codepage);
};

// Tasks and the machine's part of a frame (vm/scheduler.cpp); the frame itself
// (sound update, present, input, turns) is the engine's RunFrame (engine/frame.h).
void StartTask(Machine& m, uint8_t index, uint8_t block, uint16_t offset);
// A new frame: no command ran yet, no events yet.
void BeginFrame(Machine& m);
// The frame's input: the main window's gathered presses become FrameEvents
// (none while no main window exists).
void TakeFrameEvents(Machine& m);
// Every active task's turn in index order, each followed by its trap check.
// False when the machine stopped or no task is left.
bool RunTurns(Machine& m);
// Interpreter (vm/interpreter.cpp).
void Interpret(Machine& m);
// Runs the command `opcode` on the operands the reader points at and returns
// the step the interpreter takes for it (the handler's result with its row's
// advance), leaving the task's offset to the caller; for tests and tools.
CommandStep StepCommand(Machine& m, uint16_t opcode);
// The timed wait (state 1), in vm/scheduler.cpp.
void TimedWait(Machine& m);
// NextRandom(n): the engine's linear congruential generator.
uint32_t NextRandom(Machine& m, uint32_t n);
constexpr uint16_t kSciVersion = 0;
