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
#include "vm/operands.h"
#include "vm/task.h"

struct Machine;

// One dispatcher per command group: switches on the low byte of the opcode.
using GroupDispatcher = CommandResult (*)(Machine&, uint8_t low);
// The handler of a wait state, run once per turn.
using WaitHandler = void (*)(Machine&);

constexpr int kDataArchiveCount = 4;
constexpr int kBlockSlotCount = 10;

// The calls RunFrame and the commands make into the subsystems that the
// machine does not own. Before OpenSystem they find nothing: each default is
// the engine's own state with no window, no display and no sound.
struct EngineHooks {
    std::function<void(Machine&)> updateSound;      // UpdateSoundChannels
    std::function<bool(Machine&)> presentFrame;     // PresentFrame; false = cannot present
    std::function<bool(Machine&)> isFullScreen;     // IsFullScreen
    std::function<void(Machine&, bool)> setFullScreen;
    std::function<void(Machine&)> centerWindow;     // RecenterWindow
    std::function<bool(Machine&)> hasMainWindow;    // the MainWindow object exists
    std::function<uint32_t(Machine&)> takeInputEvents;
    std::function<void(Machine&, int)> onTaskStart;  // resets the task's message record
    std::function<void(Machine&, int x, int y)> setMouse;  // SetMousePosition
    // MousePosition in client coordinates; false (and -1, -1) while no main window exists.
    std::function<bool(Machine&, int16_t& x, int16_t& y)> mousePosition;
};

// Subsystem states, owned here and defined by their folders.
struct AppState;
struct GfxState;
struct TextState;
struct AudioState;
struct SysState;

// The engine context: every process-wide table of the engine, created once by
// the process entry and once per case by the tests.
struct Machine {
    explicit Machine(Platform& p);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Platform& platform;
    EngineHooks hooks;
    std::array<GroupDispatcher, 10> groups{};
    std::array<WaitHandler, 16> waitHandlers{};

    // Task table and scheduler.
    std::array<TaskRecord, kTaskCount> tasks{};
    uint32_t activeMask = 0;
    uint8_t errorFlag = 0;  // 0 running, 1 no task left, 2 stop
    uint32_t frameEvents = 0;
    bool haveTurn = false;  // a turn has started (ReportError shows its box only then)
    uint8_t currentIndex = 0;
    uint32_t currentBit = 1;
    TaskRecord& Current() { return tasks[currentIndex]; }
    // Commands ran in this frame (the desktop loop idles only when none did).
    bool ranCommand = false;

    // Interpreter.
    uint16_t currentOpcode = 0;
    uint16_t previousOpcode = 0;
    const uint8_t* operandPointer = nullptr;  // next operand byte of the current command
    const uint8_t* operandEnd = nullptr;      // end of the current block's data
    bool operandOverrun = false;              // a command read past its block

    // Variables.
    std::array<int32_t, kGlobalCount> globals{};
    std::array<StringVariable, kStringCount> strings{};
    uint32_t randomState = 0;

    // Archives and blocks.
    std::string baseDirectory;  // the game folder, ending in '/'
    std::array<Archive, kDataArchiveCount> dataArchives;
    std::array<std::unique_ptr<DataBlock>, kBlockSlotCount> blocks;

    // Subsystems (null until the process entry, or a test, creates them).
    std::shared_ptr<AppState> app;
    std::shared_ptr<GfxState> gfx;
    std::shared_ptr<TextState> text;
    std::shared_ptr<AudioState> audio;
    std::shared_ptr<SysState> sys;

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
        return Operand(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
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
    // ReportError(code), then advance 0: the usual way a command fails.
    CommandResult Fail(ErrorCode code);
    void ReportError(ErrorCode code);

    // ---- Blocks ----
    DataBlock* Block(uint8_t slot) { return slot < kBlockSlotCount ? blocks[slot].get() : nullptr; }
    // BlockData: null when the slot is empty or out of range.
    uint8_t* BlockData(uint8_t slot);
    // The game file's resolved path; none for a refused name.
    std::optional<std::string> GamePath(std::string_view name);

    // ---- Message boxes (owned by the main window when it exists) ----
    int ShowBox(std::string_view caption, std::string_view text, uint32_t flags, int codepage);
};

// Tasks and frames (vm/scheduler.cpp).
void StartTask(Machine& m, uint8_t index, uint8_t block, uint16_t offset);
bool RunFrame(Machine& m);
// How long an idle machine may sleep before a frame can have anything to do:
// when every active task sits in a timed wait, until the first of them ends
// (at most `cap` ms); otherwise 1 ms, the step of every other wait.
uint32_t IdleSleepMs(Machine& m, uint32_t cap);
// Interpreter (vm/interpreter.cpp).
CommandResult Interpret(Machine& m);
// Groups 0 and 1 (vm/commands_control.cpp, vm/commands_variables.cpp).
CommandResult DispatchControl(Machine& m, uint8_t low);
CommandResult DispatchVariables(Machine& m, uint8_t low);
// The timed wait (state 1) and groups 0 and 1.
void TimedWait(Machine& m);
void InstallMachineCommands(Machine& m);
// NextRandom(n): the engine's linear congruential generator.
uint32_t NextRandom(Machine& m, uint32_t n);
constexpr uint16_t kSciVersion = 0;
